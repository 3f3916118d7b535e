// The ditch builders that the fallback chain calls and that are not written yet. Each returns
// null, never a body, so that a chain reaching one of them simply gives no ditch.
#include "ormo/archi_builder.h"

namespace ormo {

CBody* GArchiBodyBuilder::CreateDitchBodyByOffset(CBrepBody* /*ground*/,
                                                  const CVec2<double>& /*start*/,
                                                  const CVec2<double>& /*end*/, double /*depth*/,
                                                  double /*coreWidth*/, double /*topMargin*/,
                                                  double /*bottomMargin*/) {
  return nullptr;
}

CBody* GArchiBodyBuilder::CreateDitchByEachFace(CBrepBody* /*ground*/,
                                                const CVec2<double>& /*start*/,
                                                const CVec2<double>& /*end*/, double /*depth*/,
                                                double /*coreWidth*/, double /*topMargin*/,
                                                double /*bottomMargin*/, double /*tolerance*/) {
  return nullptr;
}

}  // namespace ormo
