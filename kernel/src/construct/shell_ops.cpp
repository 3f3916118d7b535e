// GBodyBuilder: solids between shell copies and shell offsets.
#include <cmath>

#include "construct/construct_internal.h"
#include "occt/occt_construct.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

// The common outward normal of a shell whose faces all lie on planes facing one way; zero when
// they do not.
CVec3<double> CommonPlaneNormal(const CBrepBody& shell) {
  CVec3<double> common{0, 0, 0};
  for (int f = 0; f < shell.FaceCount(); ++f) {
    const CFace* face = shell.GetFace(f);
    if (!face || !face->Surface() || face->Surface()->Type() != kSurfacePlane) return {0, 0, 0};
    CVec3<double> n = static_cast<const CPlane*>(face->Surface())->GetNormal();
    if (!face->GetSameDir()) n = n * -1.0;
    if (f == 0)
      common = n;
    else if ((n - common).Length() > std::max(g_AngleEpsilon, 1e-12))
      return {0, 0, 0};
  }
  return common;
}

}  // namespace

CBrepBody* GBodyBuilder::TranslateShellBody(CBody* shell, const CVec3<double>& a,
                                            const CVec3<double>& b) {
  if (!shell || shell->IsEmpty() || !IsFinite(a) || !IsFinite(b)) return nullptr;
  if ((b - a).Length() <= EffectiveTolerance(g_DistEpsilon, 0.0)) return nullptr;
  CBrepBody* brep = shell->Type() == CBody::kBodyBrep ? static_cast<CBrepBody*>(shell)
                                                      : shell->CreateBrepBody(false);
  if (!brep) return nullptr;
  CBrepBody* solid = occt::SolidBetweenCopies(*brep, a, b);
  if (brep != shell) brep->Free();
  return solid;
}

CBrepBody* GBodyBuilder::OffsetShell(CBrepBody* shell, double distance) {
  if (!shell || shell->IsEmpty() || !std::isfinite(distance)) return nullptr;
  // Faces on planes that all face one way move together: the offset is a translation, exact.
  CVec3<double> n = CommonPlaneNormal(*shell);
  if (n.SquareLength() > 0) {
    CBrepBody* moved = shell->Clone();
    if (moved && moved->Translate(n * -distance)) {
      moved->CalDisEpsilon();
      return moved;
    }
    if (moved) moved->Free();
    return nullptr;
  }
  return occt::OffsetShellFaces(*shell, -distance);
}

}  // namespace ormo
