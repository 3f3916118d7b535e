// Builds a few bodies through the public API, writes each to out/<name>.brep and prints a
// table of what came back.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "ormo/archi_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/bodies.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/tolerance.h"

namespace {

using ormo::CVec2;
using ormo::CVec3;

// A prism of a polygon, as a boundary-representation body.
ormo::CBrepBody* Prism(ormo::CPolygon* section, double height) {
  ormo::CExtrudedBody prism(ormo::CCoord3<double>(), height, section, false);
  return prism.CreateBrepBody(false);
}

// A right circular cone face by face: the lateral face with its seam and the zero-length apex
// edge (used by the apex line and by a zero-length pcurve), and the base.
ormo::CBrepBody* Cone(double r, double h) {
  ormo::CArc2d circle({0, 0}, r, 0.0, 2 * M_PI);
  double c = 2 * M_PI * r;
  auto* body = new ormo::CBrepBody();
  int side =
      body->AddFace(new ormo::CBevel(ormo::CCoord3<double>(), h, {0, h}, &circle), true, false);
  ormo::CLoopEx* loop = body->GetFace(side)->GetLoopEx(body->GetFace(side)->AddLoop());
  const CVec2<double> corner[5] = {{0, 0}, {c, 0}, {c, h}, {0, h}, {0, h}};
  const int edge[5] = {0, 1, 2, 2, 1};
  const bool along[5] = {true, true, true, false, false};
  for (int k = 0; k < 5; ++k)
    loop->AddCurve(new ormo::CLine2d(corner[k], corner[(k + 1) % 5]), edge[k], along[k], false);
  int base = body->AddFace(new ormo::CPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-r, r}, {-r, r}),
                           false, false);
  body->GetFace(base)
      ->GetLoopEx(body->GetFace(base)->AddLoop())
      ->AddCurve(circle.Clone(), 0, true, false);
  body->AddEdge(new ormo::CPlaneCurve3d({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, &circle), side, 0, 0, base,
                0, 0, false);
  body->AddEdge(new ormo::CLine3d({r, 0, 0}, {0, 0, h}), side, 0, 1, side, 0, 4, false);
  body->AddEdge(new ormo::CLine3d({0, 0, h}, {0, 0, h}), side, 0, 2, side, 0, 3, false);
  return body;
}

void Report(const char* name, ormo::CBrepBody* body) {
  std::filesystem::create_directories("out");
  std::string path = std::string("out/") + name + ".brep";
  bool written = body && ormo::WriteBrepFile(*body, path);
  bool valid = body && body->IsValid(0x101F) && ormo::CheckWithOcct(*body);
  std::printf("%-24s %6d %6d %16.1f %6s%s\n", name, body ? body->FaceCount() : 0,
              body ? body->EdgeCount() : 0, body ? ormo::BodyVolume(*body) : 0.0,
              valid ? "yes" : "no", written ? "" : "  (not written)");
  if (body) body->Free();
}

// A wall from the builder, as the boundary-representation body it is (null otherwise).
ormo::CBrepBody* AsBrep(ormo::CBody* body) {
  if (body && body->Type() == ormo::CBody::kBodyBrep) return static_cast<ormo::CBrepBody*>(body);
  if (body) body->Free();
  return nullptr;
}

}  // namespace

int main() {
  std::printf("%-24s %6s %6s %16s %6s\n", "name", "faces", "edges", "volume (mm^3)", "valid");
  const CVec2<double> square[4] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
  Report("cube", Prism(new ormo::CPolygon(square, 4), 1000));
  auto* disk = new ormo::CPolygon();
  disk->AddLoop();
  disk->AddCurve(new ormo::CArc2d({0, 0}, 500.0, 0.0, 2 * M_PI), 0, false);
  Report("cylinder", Prism(disk, 2000));
  Report("cone", Cone(500, 1500));
  // The same kinds of body from the kernel's builder: a column box from its corners, a round
  // column between two circles, and a square beam swept a quarter turn round an axis.
  ormo::GBodyBuilder kernel(true, true);
  CVec3<double> corners[8] = {{0, 0, 0},    {400, 0, 0},    {400, 300, 0},    {0, 300, 0},
                              {0, 0, 2800}, {400, 0, 2800}, {400, 300, 2800}, {0, 300, 2800}};
  Report("builder-box", kernel.AxisAlignedBox(corners));
  Report("builder-cylinder", kernel.TruncedConeBody({0, 0, 0}, 250, {0, 0, 3000}, 250));
  const CVec2<double> beam[4] = {{-150, -200}, {150, -200}, {150, 200}, {-150, 200}};
  ormo::CPolygon section(beam, 4);
  Report("builder-spiral", kernel.SpiralBody(&section, ormo::CCoord3<double>(), 5000, 5000,
                                             M_PI / 2, 1500, false, nullptr));

  // Walls 240 mm thick, their left faces 120 mm left of the base curve.
  ormo::GArchiBodyBuilder builder;
  ormo::CLine2d line({0, 0}, {6000, 0});
  Report("straight wall", AsBrep(builder.WallBody(&line, 120, 240, 0, 0, 3000, 0, 3000)));
  ormo::CArc2d arc({0, 0}, 5000.0, 0.0, M_PI / 2);
  Report("leaning arc wall", AsBrep(builder.WallBody(&arc, 120, 240, 0.05, 0, 3000, 500, 2800)));
  const CVec2<double> through[4] = {{0, 0}, {3000, 1200}, {6000, 0}, {9000, -1200}};
  const CVec2<double> along[4] = {{1, 0.4}, {1, 0}, {1, -0.4}, {1, 0}};
  const double at[4] = {0, 3000, 6000, 9000};
  ormo::CNurbsCurve2d free(4, through, along, at);
  Report("curved wall", AsBrep(builder.WallBody(&free, 120, 240, 0, 0, 3000, 0, 2400)));
  // Its top cut by a plane falling across the wall, in a frame 10 m along X.
  const ormo::CCoord3<double> frame({10000, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  Report("cut wall", AsBrep(builder.WallBody(frame, &line, 120, 240, 0, 3000, 3000, 0, false, true,
                                             {0, 0.2, 1}, {0, 0, 1})));
  std::printf("(distance tolerance %g mm)\n", ormo::g_DistEpsilon);
  return 0;
}
