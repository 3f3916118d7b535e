#pragma once

// GArchiBodyBuilder: the builder of the library's architectural bodies.
//
// The host constructs a builder, calls creating methods and destroys it. Lengths in mm, angles
// in radians. A creating method returns a new body owned by the caller, or null on failure;
// objects passed in stay the caller's unless the method says otherwise. The detail of a
// failure stays inside the call (an error record released on return); the methods throw
// nothing of their own, while exceptions of the kernel and the standard containers pass
// through after every temporary has been released.
//
// Tolerances: the distance and parallel tolerances are copied from the kernel's g_DistEpsilon
// and g_ParallelEpsilon when the builder is constructed; the setters do not validate.
//
// Face-role tags (see ormo/frame.h) of the latest call's bodies are left in the base builder's
// face-tag map, FaceTags(), until a later call clears or overwrites them. A default builder
// records tags (its tag-suppression flag is clear).
//
// Some methods are logged through the parameter-log callbacks of ormo/param_log.h.
//
// Members are defined by family: the frame (construction, tolerances) in src/frame/;
// the element methods in their subsystems' folders.

#include "ormo/export.h"
#include "ormo/frame.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/param_log.h"

namespace ormo {

class ORMO_API GArchiBodyBuilder : public GBodyBuilder {
 public:
  // Frame (src/frame/archi_builder.cpp)

  // The base is GBodyBuilder(recordTags, true): true records face tags.
  explicit GArchiBodyBuilder(bool recordTags = true);
  GArchiBodyBuilder(const GArchiBodyBuilder&);
  GArchiBodyBuilder(GArchiBodyBuilder&&) noexcept;
  GArchiBodyBuilder& operator=(const GArchiBodyBuilder&);
  GArchiBodyBuilder& operator=(GArchiBodyBuilder&&) noexcept;
  ~GArchiBodyBuilder();

  double GetDistEpsilon() const;
  // Stores the distance tolerance (mm) and returns the former one.
  double SetDistEpsilon(double distEpsilon);
  double GetParallelEpsilon() const;
  void SetParallelEpsilon(double parallelEpsilon);

 private:
  double m_distEpsilon;      // mm; g_DistEpsilon at construction
  double m_parallelEpsilon;  // sine of an angle; g_ParallelEpsilon at construction
};

}  // namespace ormo
