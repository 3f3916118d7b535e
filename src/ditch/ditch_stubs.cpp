// The ditch builder that the fallback chain calls and that is not written yet. It returns
// null, never a body, so that a chain reaching it simply gives no ditch.
#include "ormo/archi_builder.h"

namespace ormo {

CBody* GArchiBodyBuilder::CreateDitchByEachFace(CBrepBody* /*ground*/,
                                                const CVec2<double>& /*start*/,
                                                const CVec2<double>& /*end*/, double /*depth*/,
                                                double /*coreWidth*/, double /*topMargin*/,
                                                double /*bottomMargin*/, double /*tolerance*/) {
  return nullptr;
}

}  // namespace ormo
