// Builds a few bodies through the public API, writes each to out/<name>.brep and prints a
// table of what came back.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ormo/archi_builder.h"
#include "ormo/attachment.h"
#include "ormo/column_cap.h"
#include "ormo/door_path.h"
#include "ormo/earthwork_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/arc3d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/bodies.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/nurbs_surface.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/kernel/track.h"
#include "ormo/pipe.h"
#include "ormo/road.h"
#include "ormo/roof.h"

namespace {

using ormo::CVec2;
using ormo::CVec3;
using ormo::kPi;

// A prism of a polygon, as a boundary-representation body.
ormo::CBrepBody* Prism(ormo::CPolygon* section, double height) {
  ormo::CExtrudedBody prism(ormo::CCoord3<double>(), height, section, false);
  return prism.CreateBrepBody(false);
}

// A right circular cone face by face: the lateral face with its seam and the zero-length apex
// edge (used by the apex line and by a zero-length pcurve), and the base.
ormo::CBrepBody* Cone(double r, double h) {
  ormo::CArc2d circle({0, 0}, r, 0.0, 2 * kPi);
  double c = 2 * kPi * r;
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
  // File names without spaces: "arc wall window" is written to out/arc-wall-window.brep.
  std::string file = name;
  for (char& c : file)
    if (c == ' ') c = '-';
  std::string path = "out/" + file + ".brep";
  bool written = body && ormo::WriteBrepFile(*body, path);
  bool valid = body && body->IsValid(0x101F) && ormo::CheckWithOcct(*body);
  std::printf("%-24s %6d %6d %16.1f %6s%s\n", name, body ? body->FaceCount() : 0,
              body ? body->EdgeCount() : 0, body ? ormo::BodyVolume(*body) : 0.0,
              valid ? "yes" : "no", written ? "" : "  (not written)");
  if (body) body->Free();
}

// A body from the builder as a boundary-representation body: itself, or its conversion (the
// builder's body is then released).
ormo::CBrepBody* AsBrep(ormo::CBody* body) {
  if (body && body->Type() == ormo::CBody::kBodyBrep) return static_cast<ormo::CBrepBody*>(body);
  if (!body) return nullptr;
  ormo::CBrepBody* brep = body->CreateBrepBody(false);
  body->Free();
  return brep;
}

// A pavement slab 200 mm thick over the outline along the centre line, 3 m wide to its left
// and 2 m to its right; the centre line is released.
ormo::CBrepBody* Pavement(ormo::CCoedgeList* centre) {
  ormo::GPavement pavement(centre, 3000, 2000, 0.01);
  centre->Free();
  ormo::CPolygon* outline = pavement.CreatePavement(nullptr, nullptr);
  return outline ? Prism(outline, 200) : nullptr;
}

// A road section frame at p: Z along the unit tangent t, X level and to its left, Y up; turned
// by skew about the vertical.
ormo::CCoord3<double> RoadFrame(const CVec3<double>& p, const CVec3<double>& t, double skew) {
  const CVec3<double> z{t.x * std::cos(skew) - t.y * std::sin(skew),
                        t.x * std::sin(skew) + t.y * std::cos(skew), t.z};
  CVec3<double> x = CVec3<double>{0, 0, 1} ^ z;
  x = x / x.Length();
  return ormo::CCoord3<double>(p, x, z ^ x, z);
}

// A road 3 m wide with a 300 mm deep pavement along the path, both sections skewed alike; the
// end section turned by twist about the path, the body faceted when asked.
ormo::CBrepBody* Road(const std::vector<ormo::CCurve3d*>& path, double skew, double twist = 0,
                      bool faceted = false) {
  const CVec2<double> corners[4] = {{-1500, -150}, {1500, -150}, {1500, 150}, {-1500, 150}};
  ormo::CPolygon section(corners, 4);
  const ormo::CCurve3d* first = path.front();
  const ormo::CCurve3d* last = path.back();
  ormo::CCoord3<double> endFrame = RoadFrame(last->EndPoint(), last->EndVt(), skew);
  const CVec3<double> x = endFrame.X, y = endFrame.Y;
  endFrame.X = x * std::cos(twist) + y * std::sin(twist);
  endFrame.Y = y * std::cos(twist) - x * std::sin(twist);
  ormo::CBody* body = nullptr;
  ormo::BuildRoad(&section, &section, RoadFrame(first->StartPoint(), first->StartVt(), skew),
                  endFrame, path, {}, &body, faceted, nullptr);
  for (ormo::CCurve3d* curve : path) curve->Free();
  return AsBrep(body);
}

// Flat ground at z = 0 over x in [-2000, 12000], y in [-3000, 3000]: an open shell of two
// rectangles sharing the edge x = 5000, both facing up.
ormo::CBrepBody* FlatTwoFaceGround() {
  const CVec3<double> p[6] = {{-2000, -3000, 0}, {5000, -3000, 0}, {12000, -3000, 0},
                              {12000, 3000, 0},  {5000, 3000, 0},  {-2000, 3000, 0}};
  auto* body = new ormo::CBrepBody();
  // Faces over corners (0, 1, 4, 5) and (1, 2, 3, 4); edge j runs between corners ends[j].
  const int corners[2][4] = {{0, 1, 4, 5}, {1, 2, 3, 4}};
  const int ends[7][2] = {{0, 1}, {1, 4}, {4, 5}, {5, 0}, {1, 2}, {2, 3}, {3, 4}};
  const int edges[2][4] = {{0, 1, 2, 3}, {4, 5, 6, 1}};
  for (int f = 0; f < 2; ++f) {
    int face = body->AddFace(
        new ormo::CPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1e5, 1e5}, {-1e5, 1e5}), true, false);
    ormo::CLoopEx* loop = body->GetFace(face)->GetLoopEx(body->GetFace(face)->AddLoop());
    for (int k = 0; k < 4; ++k) {
      const CVec3<double>& a = p[corners[f][k]];
      const CVec3<double>& b = p[corners[f][(k + 1) % 4]];
      const int e = edges[f][k];
      loop->AddCurve(new ormo::CLine2d({a.x, a.y}, {b.x, b.y}), e, corners[f][k] == ends[e][0],
                     false);
    }
  }
  const int sides[7][6] = {{0, 0, 0, -1, -1, -1}, {0, 0, 1, 1, 0, 3},    {0, 0, 2, -1, -1, -1},
                           {0, 0, 3, -1, -1, -1}, {1, 0, 0, -1, -1, -1}, {1, 0, 1, -1, -1, -1},
                           {1, 0, 2, -1, -1, -1}};
  for (int j = 0; j < 7; ++j)
    body->AddEdge(new ormo::CLine3d(p[ends[j][0]], p[ends[j][1]]), sides[j][0], sides[j][1],
                  sides[j][2], sides[j][3], sides[j][4], sides[j][5], false);
  body->SetIsShell(true);
  return body;
}

// An inclined roof patch: the plane z = 0.1 x + 0.05 y + 3500 over x in [-1000, 5000], y in
// [-1000, 4000], one face facing down, as an open shell.
ormo::CBrepBody* InclinedRoofPatch() {
  auto height = [](double x, double y) { return 0.1 * x + 0.05 * y + 3500; };
  const double xs[4] = {-1000, -1000, 5000, 5000}, ys[4] = {-1000, 4000, 4000, -1000};
  CVec3<double> p[4];
  for (int k = 0; k < 4; ++k) p[k] = {xs[k], ys[k], height(xs[k], ys[k])};
  // Seen from below the corners turn counter-clockwise: the face's normal points down.
  auto* plane = new ormo::CPlane();
  plane->Create3Point(p[0], p[1], p[3]);
  auto* body = new ormo::CBrepBody();
  int face = body->AddFace(plane, true, false);
  ormo::CLoopEx* loop = body->GetFace(face)->GetLoopEx(body->GetFace(face)->AddLoop());
  for (int k = 0; k < 4; ++k) {
    loop->AddCurve(new ormo::CLine2d(plane->GetProjectivePoint(p[k]),
                                     plane->GetProjectivePoint(p[(k + 1) % 4])),
                   k, true, false);
    body->AddEdge(new ormo::CLine3d(p[k], p[(k + 1) % 4]), face, 0, k, -1, -1, -1, false);
  }
  body->SetIsShell(true);
  return body;
}

// The face of the body whose outward normal points up, or -1.
int UpFace(const ormo::CBrepBody* body) {
  for (int i = 0; i < body->FaceCount(); ++i) {
    const ormo::CFace* face = body->GetFace(i);
    if (face->Surface()->Type() != ormo::kSurfacePlane) continue;
    CVec3<double> n = static_cast<const ormo::CPlane*>(face->Surface())->GetNormal();
    if ((face->GetSameDir() ? n.z : -n.z) > 0.99) return i;
  }
  return -1;
}

// A rolling terrain surface over 20 m x 15 m, heights about 0.5 m either side of 1 m.
ormo::CNurbsSurface* Terrain() {
  auto* s = new ormo::CNurbsSurface(3, 3, 4, 4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      s->SetCtrlPt(i, j,
                   {20000.0 * i / 3, 15000.0 * j / 3, 1000 + 500 * std::sin(1.7 * i + 2.3 * j), 1});
  return s;
}

// Bodies straight from the kernel: prisms, a cone, and the builder's primitives.
void ReportKernelBodies() {
  const CVec2<double> square[4] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
  Report("cube", Prism(new ormo::CPolygon(square, 4), 1000));
  auto* disk = new ormo::CPolygon();
  disk->AddLoop();
  disk->AddCurve(new ormo::CArc2d({0, 0}, 500.0, 0.0, 2 * kPi), 0, false);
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
  Report("builder-spiral", kernel.SpiralBody(&section, ormo::CCoord3<double>(), 5000, 5000, kPi / 2,
                                             1500, false, nullptr));
}

// Walls of every curve kind, and a wall with its top cut by a plane.
void ReportWalls(ormo::GArchiBodyBuilder& builder) {
  ormo::CLine2d line({0, 0}, {6000, 0});
  Report("straight wall", AsBrep(builder.WallBody(&line, 120, 240, 0, 0, 3000, 0, 3000)));
  ormo::CArc2d arc({0, 0}, 5000.0, 0.0, kPi / 2);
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
}

// Helicoid slopes, level and rising.
void ReportHelicoidSlopes(ormo::GArchiBodyBuilder& builder) {
  // Helicoid slopes round a quarter circle of 20 m: a ramp 4 m wide, 1.5 m below the top level
  // at its start, slopes 2 m (left) and 3 m (right) wide there; level, then rising by 1 m.
  ormo::CArc2d ramp({0, 0}, 20000.0, 0.0, kPi / 2);
  Report("level helicoid slope",
         AsBrep(builder.HelicoidSlope(&ramp, 2000, 0, 0, 1500, 4000, 2000, 3000)));
  Report("rising helicoid slope",
         AsBrep(builder.HelicoidSlope(&ramp, 2000, 0, 1000, 1500, 4000, 2000, 3000)));
}

// Columns, windows, slabs, terrain, piles, beams, doors, flights and column caps.
void ReportArchitecturalBodies(ormo::GArchiBodyBuilder& builder) {
  // A round column leaning 10 degrees, 300 mm across at its foot and 200 mm at 3 m.
  const double lean = 10 * kPi / 180;
  const ormo::CCoord3<double> tilted({0, 0, 0}, {std::cos(lean), 0, -std::sin(lean)}, {0, 1, 0},
                                     {std::sin(lean), 0, std::cos(lean)});
  Report("tilted round column", AsBrep(builder.VariantCircleColumn(tilted, 150, 100, 3000)));
  // A window 900 x 1200 through the arc wall's faces, 900 mm above the floor.
  const ormo::CArc2d arc({0, 0}, 5000.0, 0.0, kPi / 2);
  const CVec2<double> opening[4] = {{-450, 0}, {450, 0}, {450, 1200}, {-450, 1200}};
  auto* window = new ormo::CPolygon(opening, 4);
  const double windowAngle = kPi / 4;
  Report("arc wall window",
         AsBrep(builder.WindowBody(
             ormo::CCoord3<double>(), &arc, 120, 240, window,
             {5000 * std::cos(windowAngle), 5000 * std::sin(windowAngle), 900}, 0)));
  window->Free();
  // A roof slab 200 mm thick on a plane rising 30 degrees.
  const CVec2<double> plan[4] = {{0, 0}, {6000, 0}, {6000, 4000}, {0, 4000}};
  auto* outline = new ormo::CPolygon(plan, 4);
  ormo::CPlane roof({0, 0, 3000}, {1, 0, 0}, {0, std::cos(kPi / 6), std::sin(kPi / 6)},
                    {-1e100, 1e100}, {-1e100, 1e100});
  double offsets[2] = {0, 200};
  Report("roof slab", AsBrep(builder.ThicknessBody({0, 0}, outline, &roof, offsets, nullptr)));
  outline->Free();
  // The ground down to 2 m below zero.
  ormo::CNurbsSurface* ground = Terrain();
  Report("terrain", AsBrep(builder.CreateLandBody(ground, -2000, 0.002)));
  ground->Free();
  // A pile 800 wide, 2000 long and 6 m deep with a 150 mm fillet.
  ormo::CBody* pile = builder.CylindricalPile(ormo::CCoord3<double>(), 800, 1200, 6000, 150);
  builder.EraseFaceTags(pile);
  Report("pile", AsBrep(pile));
  // A beam 300 x 500 along a quarter ellipse (10 m by 6 m), rising 1.2 m.
  const ormo::CEllipse2d beamPath({0, 0}, {1, 0}, 10000, 6000, 0, kPi / 2, 1);
  const CVec2<double> beamSection[4] = {{-150, -500}, {150, -500}, {150, 0}, {-150, 0}};
  auto* beamShape = new ormo::CPolygon(beamSection, 4);
  Report("elliptic beam", AsBrep(builder.EllipseBeam(beamShape, &beamPath, 3000, 4200)));
  beamShape->Free();
  // Two doors 900 wide and 2100 high, 1500 apart, swinging a quarter turn towards each other.
  ormo::GDoorPathBodyBuilder::CDoorInfo doors[2] = {
      {{0, 0, 0}, {900, 0, 0}, {0, 0, 2100}, 1, kPi / 2},
      {{1500, 0, 0}, {-900, 0, 0}, {0, 0, 2100}, -1, kPi / 2}};
  Report("door swing", AsBrep(ormo::GDoorPathBodyBuilder::CreatePathBody(doors, 2)));
  // A straight flight over a trapezoid narrowing from 1.6 m to 1.1 m over its 3 m run: ten
  // risers of 175 mm on a 150 mm slab.
  const CVec2<double> stairPlan[4] = {{0, 0}, {1600, 0}, {1300, 3000}, {200, 3000}};
  auto* stairFootprint = new ormo::CPolygon(stairPlan, 4);
  ormo::CPlane floorPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1e100, 1e100}, {-1e100, 1e100});
  ormo::CBody* straightFlight =
      builder.TrapezoidFlight(stairFootprint, &floorPlane, 150, 175, 1750, 0, true, false);
  builder.EraseFaceTags(straightFlight);
  Report("straight flight", AsBrep(straightFlight));
  stairFootprint->Free();
  // A spiral flight 1.2 m wide round an 800 mm well, three quarters of a turn up to 3 m in 17
  // risers, with a foot block.
  ormo::CBody* spiralFlight =
      builder.SpiralFlight({0, 0}, 1200, 150, 800, 800, 1.5 * kPi, 0, 3000, false, 175, true, true);
  builder.EraseFaceTags(spiralFlight);
  Report("spiral flight", AsBrep(spiralFlight));
  // A column cap on a 600 mm square column head widening to an octagon 1.4 m across, 400 mm
  // high, cut to the 1.2 m square of the slab's opening above it.
  const CVec2<double> head[4] = {{-300, -300}, {300, -300}, {300, 300}, {-300, 300}};
  CVec2<double> octagon[8];
  for (int k = 0; k < 8; ++k)
    octagon[k] = {700 * std::cos(kPi / 8 + k * kPi / 4), 700 * std::sin(kPi / 8 + k * kPi / 4)};
  auto* capFoot = new ormo::CPolygon(head, 4);
  auto* capTop = new ormo::CPolygon(octagon, 8);
  ormo::GColumnCapBuilder::GLayer capLayers[2] = {{3000, capFoot}, {3400, capTop}};
  const CVec2<double> openingPlan[4] = {{4400, 4400}, {5600, 4400}, {5600, 5600}, {4400, 5600}};
  auto* slabOpening = new ormo::CPolygon(openingPlan, 4);
  ormo::CPolygon* clips[1] = {slabOpening};
  Report("column cap",
         AsBrep(ormo::GColumnCapBuilder::CreateBody(capLayers, 2, {5000, 5000}, clips, 1)));
  capFoot->Free();
  capTop->Free();
  slabOpening->Free();
}

// Offset-band earthwork slopes.
void ReportEarthworkSlopes(ormo::GArchiBodyBuilder& builder) {
  // Earthwork slopes 2 m high, every edge running out by 3 m at the top: over a 10 m square
  // and over a circle 10 m across.
  const CVec2<double> site[4] = {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}};
  auto* siteOutline = new ormo::CPolygon(site, 4);
  double siteSlopes[4] = {-3000, -3000, -3000, -3000};
  Report("square slope",
         builder.EarthworkSlope(ormo::CCoord3<double>(), siteOutline, 2000, siteSlopes));
  siteOutline->Free();
  // A mound down to ground falling 1 in 10 towards -Y: a 10 m square with a 2 m square pit,
  // its sides 30 degrees from the vertical (the pit's 10 degrees), up to the level 3 m.
  const CVec2<double> padPit[4] = {{4000, 4000}, {4000, 6000}, {6000, 6000}, {6000, 4000}};
  auto* pad = new ormo::CPolygon(site, 4);
  pad->AddLoop(new ormo::CLoop(padPit, 4), true);
  const double fall = std::atan(0.1);
  ormo::CPlane fallingGround({0, 0, 0}, {1, 0, 0}, {0, std::cos(fall), std::sin(fall)},
                             {-1e100, 1e100}, {-1e100, 1e100});
  double padAngles[8] = {kPi / 6,   kPi / 6,   kPi / 6,   kPi / 6,
                         -kPi / 18, -kPi / 18, -kPi / 18, -kPi / 18};
  ormo::CBrepBody* padSlope =
      builder.EarthworkSlope(ormo::CCoord3<double>(), pad, fallingGround, 3000, padAngles);
  builder.EraseFaceTags(padSlope);
  Report("slope to inclined plane", padSlope);
  pad->Free();
  auto* mound = new ormo::CPolygon();
  mound->AddLoop();
  mound->AddCurve(new ormo::CArc2d({0, 0}, 5000.0, 0.0, 2 * kPi), 0, false);
  Report("circle slope", builder.EarthworkSlope(ormo::CCoord3<double>(), mound, 2000, -3000.0));
  mound->Free();
  // Slopes whose offset changes its topology on the way up, built band by band: a notch whose
  // vertex splits the opposite edge (10 m across, every edge 1 m in over 1 m), and a 10 m square
  // widening by 100 mm around a 400 mm square hole that closes at half the height of 1 m.
  const CVec2<double> notch[7] = {{0, 0},       {10000, 0},    {10000, 10000}, {6000, 10000},
                                  {5000, 3000}, {4000, 10000}, {0, 10000}};
  auto* notched = new ormo::CPolygon(notch, 7);
  double notchSlopes[7] = {1000, 1000, 1000, 1000, 1000, 1000, 1000};
  Report("split edge slope",
         builder.EarthworkSlope(ormo::CCoord3<double>(), notched, 1000, notchSlopes));
  notched->Free();
  const CVec2<double> yard[4] = {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}};
  const CVec2<double> pit[4] = {{4800, 4800}, {4800, 5200}, {5200, 5200}, {5200, 4800}};
  auto* yardWithPit = new ormo::CPolygon(yard, 4);
  yardWithPit->AddLoop(new ormo::CLoop(pit, 4));  // clockwise: a hole
  double yardSlopes[8] = {-100, -100, -100, -100, -400, -400, -400, -400};
  Report("closing hole slope",
         builder.EarthworkSlope(ormo::CCoord3<double>(), yardWithPit, 1000, yardSlopes));
  yardWithPit->Free();
}

// Ditches in flat ground, and a block attached to a roof above it.
void ReportDitchesAndAttachment(ormo::GArchiBodyBuilder& builder) {
  // A ditch 10 m long in the flat ground, 1 m deep, 3 m wide at the top and 1 m at the bottom.
  ormo::CBrepBody* flatGround = FlatTwoFaceGround();
  Report("ditch", AsBrep(builder.Ditch(flatGround, {0, 0}, {10000, 0}, 1000, 3000, 1000)));
  // The same ditch from station records: core 800, margins 1100 at the top and 100 at the
  // bottom, profile sampled every metre.
  Report("station ditch", AsBrep(builder.Ditch(flatGround, {0, 0}, {10000, 0}, 1000, 800, 1100, 100,
                                               1000, 0.0001, 0)));
  flatGround->Free();
  // A 4 m x 3 m block, 2.4 m high, carried up onto the inclined roof above it.
  const CVec2<double> block[4] = {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}};
  ormo::CBrepBody* solid = Prism(new ormo::CPolygon(block, 4), 2400);
  ormo::CBrepBody* roofPatch = InclinedRoofPatch();
  ormo::CBrepBody* attached = nullptr;
  {
    ormo::GAttachmentBuilder attach(solid, UpFace(solid), roofPatch, {0, 0, 1});
    ormo::CTopolTrack track;
    if (attach.CreateAttachment(&attached, &track) != ormo::kAttachSuccess && attached) {
      attached->Free();
      attached = nullptr;
    }
  }
  Report("box attached to roof", attached);
  solid->Free();
  roofPatch->Free();
}

// Roads and pavements.
void ReportRoadsAndPavements() {
  // A straight road 10 m long, and a road that runs 600 mm straight, bends 30 degrees to the
  // left on a 20 m radius and runs 8 m on, with both ends skewed 20 degrees: its first segment
  // is lengthened for the loft and the extension is cut off at the start section's plane.
  Report("straight road", Road({new ormo::CLine3d({0, 0, 0}, {10000, 0, 0})}, 0));
  ormo::CArc2d bend({0, 0}, 20000, ormo::CInterval<double>(-kPi / 2 * 20000, -kPi / 3 * 20000), 1);
  auto* bendCurve = new ormo::CArc3d({600, 20000, 0}, {1, 0, 0}, {0, 1, 0}, &bend);
  const CVec3<double> bendEnd = bendCurve->EndPoint();
  Report("bent road", Road({new ormo::CLine3d({0, 0, 0}, {600, 0, 0}), bendCurve,
                            new ormo::CLine3d(bendEnd, bendEnd + bendCurve->EndVt() * 8000)},
                           kPi / 9));
  // A straight road 10 m long whose end section is turned 10 degrees about the path, faceted:
  // each twisted side face becomes two triangles.
  Report("faceted twisted road",
         Road({new ormo::CLine3d({0, 0, 0}, {10000, 0, 0})}, 0, kPi / 18, true));
  // Pavements: straight, 20 m long; a ring along a circle of 10 m radius (two half circles);
  // 5 m straight, 60 degrees to the left on a 15 m radius, 5 m straight.
  auto* straightCentre = new ormo::CCoedgeList();
  straightCentre->AddCurve(new ormo::CLine2d({0, 0}, {20000, 0}), false);
  Report("straight pavement", Pavement(straightCentre));
  auto* ringCentre = new ormo::CCoedgeList();
  ringCentre->AddCurve(new ormo::CArc2d({0, 0}, 10000.0, 0.0, kPi), false);
  ringCentre->AddCurve(new ormo::CArc2d({0, 0}, 10000.0, kPi, 2 * kPi), false);
  Report("ring pavement", Pavement(ringCentre));
  auto* bentCentre = new ormo::CCoedgeList();
  bentCentre->AddCurve(new ormo::CLine2d({0, 0}, {5000, 0}), false);
  auto* bentArc = new ormo::CArc2d({5000, 15000}, 15000.0, -kPi / 2, -kPi / 6);
  const CVec2<double> bentEnd = bentArc->EndPoint();
  bentCentre->AddCurve(bentArc, false);
  bentCentre->AddCurve(new ormo::CLine2d(bentEnd, bentEnd + bentArc->EndVt() * 5000), false);
  Report("bent pavement", Pavement(bentCentre));
}

// Roofs over a 10 m x 6 m house and its variants.
void ReportRoofs() {
  // Roofs over a 10 m x 6 m footprint at 30 degrees, 200 mm slabs with ids on the edges: a hip
  // roof with plumb eaves, and the zero-fascia roof whose underside is cut back to the eaves'
  // plane and closed there by horizontal eave faces.
  const CVec2<double> house[4] = {{0, 0}, {10000, 0}, {10000, 6000}, {0, 6000}};
  ormo::CPolygon footprint(house, 4);
  const std::vector<double> pitch(4, kPi / 6), level(4, 0.0);
  ormo::CRoofBuilder hip(ormo::CCoord3<double>(), &footprint, pitch, level, 200, 0, 0,
                         {1, 2, 3, 4});
  Report("hip roof", hip.CreateRoof());
  ormo::CRoofBuilder zeroFascia(ormo::CCoord3<double>(), &footprint, pitch, level, 200, 1, 0,
                                {1, 2, 3, 4});
  Report("zero fascia roof", zeroFascia.CreateRoof());
  // The same house with mixed slopes: 30 degrees on the long sides, 45 on the short ones. The
  // steeper faces need a deeper underside; the others are trimmed again around them and the
  // steps between the undersides are closed.
  const std::vector<double> mixedPitch{kPi / 6, kPi / 4, kPi / 6, kPi / 4};
  ormo::CRoofBuilder mixed(ormo::CCoord3<double>(), &footprint, mixedPitch, level, 200, 0, 0,
                           {1, 2, 3, 4});
  Report("mixed-slope roof", mixed.CreateRoof());
  // Gables: the short sides stand vertical, so the ridge runs from gable to gable and walls
  // close the ends. A 4 m x 4 m opening of vertical edges in a 20 m x 12 m roof is cut out of
  // the slab. And the house with its front eave raised by 1 m, cut back to the footprint.
  const double gable = 1.5708;
  ormo::CRoofBuilder gabled(ormo::CCoord3<double>(), &footprint, {kPi / 6, gable, kPi / 6, gable},
                            level, 200, 0, 0, {1, 2, 3, 4});
  Report("gable roof", gabled.CreateRoof());
  const CVec2<double> hall[4] = {{0, 0}, {20000, 0}, {20000, 12000}, {0, 12000}};
  ormo::CPolygon holed(hall, 4);
  holed.AddLoop();
  const CVec2<double> hole[4] = {{8000, 1000}, {8000, 5000}, {12000, 5000}, {12000, 1000}};
  for (int i = 0; i < 4; ++i)
    holed.AddCurve(new ormo::CLine2d(hole[i], hole[(i + 1) % 4]), 1, false);
  ormo::CRoofBuilder holedRoof(ormo::CCoord3<double>(), &holed,
                               {kPi / 6, kPi / 6, kPi / 6, kPi / 6, gable, gable, gable, gable},
                               std::vector<double>(8, 0.0), 200, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8});
  Report("roof with a gable opening", holedRoof.CreateRoof());
  ormo::CRoofBuilder raised(ormo::CCoord3<double>(), &footprint, std::vector<double>(4, kPi / 4),
                            {1000, 0, 0, 0}, 200, 0, 0, {1, 2, 3, 4});
  Report("roof with a raised edge", raised.CreateRoof());
  // Two roofs without a skeleton: the house with every edge vertical is a flat 200 mm slab, and
  // a round tower of 4 m radius at 30 degrees gets a conical roof.
  ormo::CRoofBuilder flat(ormo::CCoord3<double>(), &footprint, std::vector<double>(4, gable), level,
                          200, 0, 0, {1, 2, 3, 4});
  Report("flat roof", flat.CreateRoof());
  ormo::CPolygon tower;
  tower.AddLoop();
  tower.AddCurve(new ormo::CArc2d({0, 0}, 4000.0, 0.0, 2 * kPi), 0, false);
  ormo::CRoofBuilder conical(ormo::CCoord3<double>(), &tower, {kPi / 6}, {0.0}, 200, 0, 0, {1});
  Report("single-circle roof", conical.CreateRoof());
  // The house with its east end a vertical arc bulging 1.6 m out (centred 2 m inside): the
  // slopes run on to a cylindrical wall. And the house with its front and east eaves 1 m lower.
  ormo::CPolygon arched;
  arched.AddLoop();
  arched.AddCurve(new ormo::CLine2d(house[0], house[1]), 0, false);
  arched.AddCurve(new ormo::CArc2d(CVec2<double>(8000, 3000), house[1], house[2], 1), 0, false);
  arched.AddCurve(new ormo::CLine2d(house[2], house[3]), 0, false);
  arched.AddCurve(new ormo::CLine2d(house[3], house[0]), 0, false);
  ormo::CRoofBuilder arcGable(ormo::CCoord3<double>(), &arched, {kPi / 6, gable, kPi / 6, kPi / 6},
                              level, 200, 0, 0, {1, 2, 3, 4});
  Report("roof with an arc gable", arcGable.CreateRoof());
  ormo::CRoofBuilder lowered(ormo::CCoord3<double>(), &footprint, std::vector<double>(4, kPi / 4),
                             {-1000, -1000, 0, 0}, 200, 0, 0, {1, 2, 3, 4});
  Report("roof with lowered edges", lowered.CreateRoof());
  // The house with its right end bowed out (an arc of radius sqrt 13 m about (8, 3) m) and its
  // left end bowed in (radius 5 m about (-4, 3) m): each sloped arc becomes one cone face. Last,
  // the bowed-out house with its back eave 300 mm lower: the step runs down the arc's wall.
  const CVec2<double> a(0, 0), b(10000, 0), c(10000, 6000), d(0, 6000);
  auto bowed = [&](bool out, bool in, const std::vector<double>& heights) {
    auto* plan = new ormo::CPolygon();
    plan->AddLoop();
    plan->AddCurve(new ormo::CLine2d(a, b), 0, false);
    if (out)
      plan->AddCurve(new ormo::CArc2d({8000, 3000}, b, c, 1), 0, false);
    else
      plan->AddCurve(new ormo::CLine2d(b, c), 0, false);
    plan->AddCurve(new ormo::CLine2d(c, d), 0, false);
    if (in)
      plan->AddCurve(new ormo::CArc2d({-4000, 3000}, d, a, -1), 0, false);
    else
      plan->AddCurve(new ormo::CLine2d(d, a), 0, false);
    ormo::CRoofBuilder roof(ormo::CCoord3<double>(), plan, pitch, heights, 200, 0, 0, {1, 2, 3, 4});
    ormo::CBrepBody* body = roof.CreateRoof();
    plan->Free();
    return body;
  };
  Report("roof convex arc", bowed(true, false, level));
  Report("roof concave arc", bowed(false, true, level));
  Report("roof two arcs", bowed(true, true, level));
  Report("roof arc, eave lowered", bowed(true, false, {0, 0, -300, 0}));
}

// Pipe fittings.
void ReportPipeFittings() {
  // Pipe fittings on a horizontal run along x, the pipe ends 20 mm apart: a straight joint of
  // two 50 mm pipes, and a reducer from 100 mm to 50 mm.
  auto* pipe50 = new ormo::CPolygon();
  pipe50->AddLoop();
  pipe50->AddCurve(new ormo::CArc2d({0, 0}, 25.0, 0.0, 2 * kPi), 0, false);
  auto* pipe100 = new ormo::CPolygon();
  pipe100->AddLoop();
  pipe100->AddCurve(new ormo::CArc2d({0, 0}, 50.0, 0.0, 2 * kPi), 0, false);
  ormo::CLine3d incoming({-1000, 0, 500}, {0, 0, 500});
  ormo::CLine3d outgoing({20, 0, 500}, {1020, 0, 500});
  const CVec3<double> up(0, 0, 1);
  ormo::GPipeBodyBuilder joint;
  joint.AddFlowSegment(pipe50, {0, 0}, &incoming, up, 1, 0, true);
  joint.AddFlowSegment(pipe50, {0, 0}, &outgoing, up, 0, 0, true);
  Report("pipe straight joint", AsBrep(joint.CreatFlowFitting(0, false)));
  ormo::GPipeBodyBuilder reducer;
  reducer.AddFlowSegment(pipe100, {0, 0}, &incoming, up, 1, 0, true);
  reducer.AddFlowSegment(pipe50, {0, 0}, &outgoing, up, 0, 0, true);
  Report("pipe reducer", AsBrep(reducer.CreatFlowFitting(0, false)));
  // An elbow turning the run up into +z with a curved transition (joint lengths 1.2 x 50: both
  // pipes shortened by 48), and a tee: the run continued 20 mm on and a branch leaving along
  // +y at the run's end, the main pipe filled between its two joints' ends.
  ormo::CLine3d rising({0, 0, 500}, {0, 0, 1500});
  ormo::GPipeBodyBuilder elbow;
  elbow.AddFlowSegment(pipe50, {0, 0}, &incoming, up, 1, 0, 1.2, true);
  elbow.AddFlowSegment(pipe50, {0, 0}, &rising, {0, -1, 0}, 0, 0, 1.2, true);
  Report("pipe elbow", AsBrep(elbow.CreatFlowFitting(1, false)));
  ormo::CLine3d side({0, 0, 500}, {0, 1000, 500});
  ormo::GPipeBodyBuilder tee;
  tee.AddFlowSegment(pipe50, {0, 0}, &incoming, up, 1, 0, 1.2, true);
  tee.AddFlowSegment(pipe50, {0, 0}, &outgoing, up, 0, 0, 1.2, true);
  tee.AddFlowSegment(pipe50, {0, 0}, &side, up, 0, 0, 1.2, true);
  Report("pipe tee", AsBrep(tee.CreatFlowFitting(0, false)));
  pipe50->Free();
  pipe100->Free();
}

// Earthwork slopes built on the skeleton.
void ReportSkeletonEarthworkSlopes() {
  // Earthwork slopes on the skeleton: a 10 x 6 m outline growing 2 m outward over 2 m, and a
  // 100 m square growing 1 m over 10 m around a 20 m hole that shrinks by 2 m.
  {
    const std::vector<CVec2<double>> rectangle{{0, 0}, {10000, 0}, {10000, 6000}, {0, 6000}};
    ormo::CPolygon outline(rectangle.data(), 4);
    ormo::GEarthworkSlopeBuilder slope(ormo::CCoord3<double>(), &outline,
                                       std::vector<double>(4, -2000.0), 2000.0, nullptr);
    Report("earthwork slope", slope.CreateEarchworkSlope(false));
  }
  {
    const std::vector<CVec2<double>> square{{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}};
    const std::vector<CVec2<double>> hole{
        {40000, 40000}, {40000, 60000}, {60000, 60000}, {60000, 40000}};
    ormo::CPolygon outline(square.data(), 4);
    outline.AddLoop(new ormo::CLoop(hole.data(), 4));
    std::vector<double> values(4, -1000.0);
    values.insert(values.end(), 4, -2000.0);
    ormo::GEarthworkSlopeBuilder slope(ormo::CCoord3<double>(), &outline, values, 10000.0, nullptr);
    Report("earthwork slope hole", slope.CreateEarchworkSlope(false));
  }
  {
    // A circle 10 m across running out by 2 m over 4 m: a frustum.
    ormo::CPolygon outline;
    outline.AddLoop();
    outline.AddCurve(new ormo::CArc2d({0, 0}, 5000.0, 0.0, 2 * kPi), 0, false);
    ormo::GEarthworkSlopeBuilder slope(ormo::CCoord3<double>(), &outline, {-2000.0}, 4000.0,
                                       nullptr);
    Report("earthwork frustum", slope.CreateEarchworkSlope(false));
  }
  {
    // A lens of two 5 m arcs over an 8 m chord, 1 m out over 2 m: two cut cones united.
    ormo::CPolygon outline;
    outline.AddLoop();
    outline.AddCurve(new ormo::CArc2d({-3000, 0}, {0, -4000}, {0, 4000}, 1), 0, false);
    outline.AddCurve(new ormo::CArc2d({3000, 0}, {0, 4000}, {0, -4000}, 1), 0, false);
    ormo::GEarthworkSlopeBuilder slope(ormo::CCoord3<double>(), &outline, {-1000.0, -1000.0},
                                       2000.0, nullptr);
    Report("earthwork lens", slope.CreateEarchworkSlope(false));
  }
  {
    // A 20 m square with a half-circle notch of 1 m in its top edge, 3 m out over 3 m: the
    // notch's cone closes at 1 m and is cut from the slope of the chorded square.
    ormo::CPolygon outline;
    outline.AddLoop();
    outline.AddCurve(new ormo::CLine2d({0, 0}, {20000, 0}), 0, false);
    outline.AddCurve(new ormo::CLine2d({20000, 0}, {20000, 20000}), 0, false);
    outline.AddCurve(new ormo::CLine2d({20000, 20000}, {11000, 20000}), 0, false);
    outline.AddCurve(new ormo::CArc2d({10000, 20000}, {11000, 20000}, {9000, 20000}, -1), 0, false);
    outline.AddCurve(new ormo::CLine2d({9000, 20000}, {0, 20000}), 0, false);
    outline.AddCurve(new ormo::CLine2d({0, 20000}, {0, 0}), 0, false);
    ormo::GEarthworkSlopeBuilder slope(ormo::CCoord3<double>(), &outline,
                                       std::vector<double>(6, -3000.0), 3000.0, nullptr);
    Report("earthwork notched", slope.CreateEarchworkSlope(false));
  }
  {
    // A 10 m square with corners rounded to 2 m, 1 m out over 2 m: four cone faces.
    auto* loop = new ormo::CLoop();
    const double a = 2000;
    const double b = 8000;
    loop->AddCurve(new ormo::CLine2d({a, 0}, {b, 0}), false);
    loop->AddCurve(new ormo::CArc2d({b, a}, {b, 0}, {10000, a}, 1), false);
    loop->AddCurve(new ormo::CLine2d({10000, a}, {10000, b}), false);
    loop->AddCurve(new ormo::CArc2d({b, b}, {10000, b}, {b, 10000}, 1), false);
    loop->AddCurve(new ormo::CLine2d({b, 10000}, {a, 10000}), false);
    loop->AddCurve(new ormo::CArc2d({a, b}, {a, 10000}, {0, b}, 1), false);
    loop->AddCurve(new ormo::CLine2d({0, b}, {0, a}), false);
    loop->AddCurve(new ormo::CArc2d({a, a}, {0, a}, {a, 0}, 1), false);
    ormo::CPolygon outline;
    outline.AddLoop(loop);
    ormo::GEarthworkSlopeBuilder slope(ormo::CCoord3<double>(), &outline,
                                       std::vector<double>(8, -1000.0), 2000.0, nullptr);
    Report("earthwork rounded square", slope.CreateEarchworkSlope(false));
  }
  {
    // An L of 20 m whose inner corner is rounded to 2 m: a narrowing cone.
    auto* loop = new ormo::CLoop();
    loop->AddCurve(new ormo::CLine2d({0, 0}, {20000, 0}), false);
    loop->AddCurve(new ormo::CLine2d({20000, 0}, {20000, 10000}), false);
    loop->AddCurve(new ormo::CLine2d({20000, 10000}, {12000, 10000}), false);
    loop->AddCurve(new ormo::CArc2d({12000, 12000}, {12000, 10000}, {10000, 12000}, -1), false);
    loop->AddCurve(new ormo::CLine2d({10000, 12000}, {10000, 20000}), false);
    loop->AddCurve(new ormo::CLine2d({10000, 20000}, {0, 20000}), false);
    loop->AddCurve(new ormo::CLine2d({0, 20000}, {0, 0}), false);
    ormo::CPolygon outline;
    outline.AddLoop(loop);
    ormo::GEarthworkSlopeBuilder slope(ormo::CCoord3<double>(), &outline,
                                       std::vector<double>(7, -1000.0), 2000.0, nullptr);
    Report("earthwork rounded L", slope.CreateEarchworkSlope(false));
  }
  {
    // A 40 mm square whose corners are cut 6 mm back and bulged 1 mm by arcs that are not
    // tangent to the sides; the sides slope at 4 mm, the arcs at 2 mm over 10 mm. The cones and
    // the side planes do not meet in a usable curve: planar supply faces close the gaps. (The
    // same outline drawn 1000 times larger is refused for now.)
    auto* loop = new ormo::CLoop();
    const double s = std::sqrt(0.5);
    const ormo::CVec2<double> corners[4] = {{40, 0}, {40, 40}, {0, 40}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
      const ormo::CVec2<double> p = corners[(i + 3) % 4];
      const ormo::CVec2<double> q = corners[i];
      const ormo::CVec2<double> r = corners[(i + 1) % 4];
      const ormo::CVec2<double> in = (q - p) * (1.0 / 40);
      const ormo::CVec2<double> on = (r - q) * (1.0 / 40);
      const ormo::CVec2<double> b = q - in * 6;
      const ormo::CVec2<double> c = q + on * 6;
      loop->AddCurve(new ormo::CLine2d(p + in * 6, b), false);
      loop->AddCurve(new ormo::CArc2d(b, c, (b + c) * 0.5 + (in - on) * s), false);
    }
    ormo::CPolygon outline;
    outline.AddLoop(loop);
    std::vector<double> values;
    for (int i = 0; i < 4; ++i) values.insert(values.end(), {-4.0, -2.0});
    ormo::GEarthworkSlopeBuilder slope(ormo::CCoord3<double>(), &outline, values, 10.0, nullptr);
    Report("earthwork supply faces", slope.CreateEarchworkSlope(false));
  }
}

}  // namespace

int main() {
  std::printf("%-24s %6s %6s %16s %6s\n", "name", "faces", "edges", "volume (mm^3)", "valid");
  ReportKernelBodies();
  ormo::GArchiBodyBuilder builder;
  ReportWalls(builder);
  ReportHelicoidSlopes(builder);
  ReportArchitecturalBodies(builder);
  ReportEarthworkSlopes(builder);
  ReportDitchesAndAttachment(builder);
  ReportRoadsAndPavements();
  ReportRoofs();
  ReportPipeFittings();
  ReportSkeletonEarthworkSlopes();
  std::printf("(distance tolerance %g mm)\n", ormo::g_DistEpsilon);
  return 0;
}
