/*
 * Bundles the inputs of one pipe segment and owns private copies of its section and path, so the
 * caller keeps ownership of what it passed in.
 */
#include "ormo/frame.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/pipe.h"

namespace ormo {

CPipeConstructParam::CPipeConstructParam() = default;

CPipeConstructParam::CPipeConstructParam(const CPolygon* section, const CVec2<double>& anchor,
                                         const CCurve3d* path, const CVec3<double>& refDir,
                                         int connectType, double shrinkDis, double lengthFactor,
                                         bool scaleBySize)
    : m_anchor(anchor),
      m_refDir(refDir),
      m_connectType(connectType),
      m_shrinkDis(shrinkDis),
      m_lengthFactor(lengthFactor),
      m_scaleBySize(scaleBySize) {
  // The section's clone is held until the path's is made, so that neither leaks when a clone
  // throws.
  CPolygon* sectionCopy = section ? section->Clone() : nullptr;
  // A destructor does not run for an object whose constructor throws, so this guard alone would
  // release the section copy if cloning the path failed.
  ScopeGuard releaseSection([&] { ReleaseObject(sectionCopy); });
  m_pPath = path ? path->Clone() : nullptr;
  releaseSection.Dismiss();
  m_pSection = sectionCopy;
}

CPipeConstructParam::~CPipeConstructParam() {
  // Either pointer is null when the constructor was given null for it.
  if (m_pSection) m_pSection->Free();
  if (m_pPath) m_pPath->Free();
}

CPipeConstructParam* CPipeConstructParam::Clone() const {
  // The constructor clones both pointers again, so the two objects share no geometry and each
  // frees its own.
  return new CPipeConstructParam(m_pSection, m_anchor, m_pPath, m_refDir, m_connectType,
                                 m_shrinkDis, m_lengthFactor, m_scaleBySize);
}

}  // namespace ormo
