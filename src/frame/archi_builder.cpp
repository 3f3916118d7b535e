/*
 * Gives each builder its own distance and parallel tolerances, which FireParaLog passes on to the
 * parameter-log callbacks.
 */
#include "ormo/archi_builder.h"

#include "ormo/kernel/tolerance.h"

namespace ormo {

// Copies the kernel's tolerances as they are now; later changes to the globals do not reach this
// builder.
GArchiBodyBuilder::GArchiBodyBuilder(bool recordTags)
    : GBodyBuilder(recordTags, true),
      m_distEpsilon(g_DistEpsilon),
      m_parallelEpsilon(g_ParallelEpsilon) {}

GArchiBodyBuilder::GArchiBodyBuilder(const GArchiBodyBuilder&) = default;
GArchiBodyBuilder::GArchiBodyBuilder(GArchiBodyBuilder&&) noexcept = default;
GArchiBodyBuilder& GArchiBodyBuilder::operator=(const GArchiBodyBuilder&) = default;
GArchiBodyBuilder& GArchiBodyBuilder::operator=(GArchiBodyBuilder&&) noexcept = default;
GArchiBodyBuilder::~GArchiBodyBuilder() = default;

double GArchiBodyBuilder::GetDistEpsilon() const { return m_distEpsilon; }

double GArchiBodyBuilder::SetDistEpsilon(double distEpsilon) {
  const double former = m_distEpsilon;
  m_distEpsilon = distEpsilon;
  return former;
}

double GArchiBodyBuilder::GetParallelEpsilon() const { return m_parallelEpsilon; }

// Returns nothing: read GetParallelEpsilon first if the old value must come back.
void GArchiBodyBuilder::SetParallelEpsilon(double parallelEpsilon) {
  m_parallelEpsilon = parallelEpsilon;
}

}  // namespace ormo
