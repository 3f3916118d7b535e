/*
 * Builds the ground shells and small bodies the ditch tests start from, computes the areas and
 * volumes they expect, and checks the bodies they get back. The builders return raw pointers that
 * the caller owns, mostly by wrapping them in Owned. A placed strip supplies one frame, which
 * moves both the ground and the road's axis, so the wall check can bring any result back to the
 * strip's own coordinates. The checks return at the first mismatch with a message, and the later
 * ones rely on what the earlier ones established about the body.
 */
#include "ditch/ditch_fixtures.h"

#include <cmath>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/matrix.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "support/body_checks.h"
#include "support/body_fixtures.h"
#include "support/owned.h"

namespace ormo::test {

// Vertices are stored row by row with x varying fastest, and neighbouring cells share them by
// index. Both lists must ascend for the faces to point up, and a list with fewer than two values
// gives no faces.
CBrepBody* GridGround(const std::vector<double>& xs, const std::vector<double>& ys,
                      const GroundHeight& height) {
  const int nx = static_cast<int>(xs.size());
  std::vector<CVec3<double>> vertices;
  for (double y : ys)
    for (double x : xs) vertices.push_back({x, y, height(x, y)});
  std::vector<std::vector<std::vector<int>>> faces;
  for (size_t j = 0; j + 1 < ys.size(); ++j)
    for (int i = 0; i + 1 < nx; ++i) {
      // With xs {-2000, 5000, 12000} and two ys, nx is 3 and the faces are {0, 1, 4, 3} and {1, 2,
      // 5, 4}, sharing the edge 1-4.
      const int a = static_cast<int>(j) * nx + i;
      // Counter-clockwise seen from above: the face normals point up.
      faces.push_back({{a, a + 1, a + 1 + nx, a + nx}});
    }
  CBrepBody* ground = BuildPlanarBody(vertices, faces);
  ground->SetIsShell(true);
  return ground;
}

CBrepBody* TwoFaceGround(const GroundHeight& height) {
  return GridGround({-2000, 5000, 12000}, {-3000, 3000}, height);
}

// Zero on the crest at y = 0 and negative to either side: radius 50000 and y = 1500 give about
// -22.5. |y| must not exceed the radius, or the root is NaN.
double CylinderHeight(double radius, double y) {
  return std::sqrt(radius * radius - y * y) - radius;
}

// Extrudes one strip per interval of along and stitches it to those before it; each interval of
// across adds one arc to the profile. Both lists ascend and need at least two values. Returns null
// when an extrusion or a stitch fails.
CBrepBody* CylinderGround(double radius, const std::vector<double>& along,
                          const std::vector<double>& across) {
  // The profile in the frame's (X, Y) = (world y, world z), extruded along the frame's Z = world
  // x. The arcs run from +y to -y (counter-clockwise about the axis), so that the faces' normals,
  // to the right of the profile seen from +Z, point up.
  const CCoord3<double> frame({along.front(), 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0});
  // The centre lies one radius below the origin, so the crest is at z = 0 and the arcs agree with
  // CylinderHeight.
  const CVec2<double> centre{0, -radius};
  Owned<CCoedgeList> profile(new CCoedgeList());
  for (size_t j = across.size() - 1; j > 0; --j) {
    const CVec2<double> from{across[j], CylinderHeight(radius, across[j])};
    const CVec2<double> to{across[j - 1], CylinderHeight(radius, across[j - 1])};
    profile->AddCurve(new CArc2d(centre, from, to, 1), false);
  }
  GBodyBuilder builder(true, true);
  CBrepBody* ground = nullptr;
  for (size_t i = 0; i + 1 < along.size(); ++i) {
    CCoord3<double> placed = frame;
    // Only the copy's origin moves, so the same profile serves every strip.
    placed.origin.x = along[i];
    Owned<CBrepBody> strip(
        builder.ExtrudeShellBody(placed, profile.get(), {1, 0, 0}, along[i + 1] - along[i]));
    if (!strip) {
      // The ground is a raw pointer until it is returned, so each failing exit has to free it; the
      // strip is freed by its owner.
      if (ground) ground->Free();
      return nullptr;
    }
    if (!ground) {
      ground = strip.release();
    } else if (!StitchShells(ground, strip.get(), g_DistEpsilon, nullptr, true)) {
      ground->Free();
      return nullptr;
    }
  }
  return ground;
}

// The turn takes (x, y) to (y, -x), so the ground spans x from -2000 to 12000 and y from -3000 to
// 3000, with its two faces meeting at x = 5000. Its height now varies along x: 0 at x = 0 and
// about -250 at x = 10000.
CBrepBody* CrestGround() {
  CBrepBody* ground = CylinderGround(200000, {-3000, 3000}, {-2000, 5000, 12000});
  if (!ground) return nullptr;
  // Turned by -90 degrees about z.
  const CCoord3<double> turn({0, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1});
  ground->Transform(turn.ToWorldMatrix());
  return ground;
}

// The two patches meet at x = 5000 in plan but lie 100 apart in height, so they share no edge
// although they form one body.
CBrepBody* TwoPieceGround() {
  CBrepBody* low = GridGround({-2000, 5000}, {-3000, 3000});
  Owned<CBrepBody> high(GridGround({5000, 12000}, {-3000, 3000}));
  high->Translate({0, 0, 100});
  low->MergeBody(high.get());
  return low;
}

CBrepBody* BoxBody(double w, double d, double h) {
  const std::vector<CVec3<double>> v = {{0, 0, 0}, {w, 0, 0}, {w, d, 0}, {0, d, 0},
                                        {0, 0, h}, {w, 0, h}, {w, d, h}, {0, d, h}};
  // Counter-clockwise seen from outside: bottom, top, front, right, back, left.
  return BuildPlanarBody(v, {{{0, 3, 2, 1}},
                             {{4, 5, 6, 7}},
                             {{0, 1, 5, 4}},
                             {{1, 2, 6, 5}},
                             {{2, 3, 7, 6}},
                             {{3, 0, 4, 7}}});
}

// The ridge runs along the x axis at z = 0, and both faces use its vertices 2 and 3. The gammas
// are angles below the horizontal in radians: a run of 1000 at 45 degrees ends at z = -1000.
CBrepBody* RidgeBody(double run1, double gamma1, double run2, double gamma2, double length) {
  const double z1 = -run1 * std::tan(gamma1), z2 = -run2 * std::tan(gamma2);
  const std::vector<CVec3<double>> v = {{0, -run1, z1}, {length, -run1, z1}, {length, 0, 0},
                                        {0, 0, 0},      {length, run2, z2},  {0, run2, z2}};
  CBrepBody* body = BuildPlanarBody(v, {{{0, 1, 2, 3}}, {{3, 2, 4, 5}}});
  body->SetIsShell(true);
  return body;
}

void MirrorInY(CBrepBody* body) {
  CMatrix4<double> mirror;
  // Index 1 is y, counting from 0. The other entries are left as constructed, so this relies on a
  // new matrix being the identity.
  mirror(1, 1) = -1;
  body->Transform(mirror);
}

// The outline must run counter-clockwise, as the outward normals depend on it. The slope is
// measured from the horizontal: height 1000 at 45 degrees puts the feet 1000 outside the outline
// at z = 0. The underside stays open, hence the shell.
CBrepBody* HipBody(const std::vector<CVec2<double>>& top, double height, double slope) {
  const int n = static_cast<int>(top.size());
  const double run = height / std::tan(slope);
  // The outward unit normal of plan edge i -> i + 1 (the outline runs counter-clockwise).
  auto outward = [&](int i) {
    const CVec2<double> t = top[(i + 1) % n] - top[i];
    return CVec2<double>{t.y, -t.x} * (1 / t.Length());
  };
  std::vector<CVec3<double>> v;
  for (const CVec2<double>& p : top) v.push_back({p.x, p.y, height});
  for (int i = 0; i < n; ++i) {
    // The corner moves along the bisector so that both edge lines move out by run.
    const CVec2<double> a = outward((i + n - 1) % n), b = outward(i);
    // (a + b) * a equals 1 + a * b for unit normals, so this factor moves the corner by run along
    // both a and b. At a right angle a * b is 0 and the shift is run * (a + b). An edge folding
    // straight back would divide by zero.
    const CVec2<double> foot = top[i] + (a + b) * (run / (1 + a * b));
    v.push_back({foot.x, foot.y, 0});
  }
  std::vector<std::vector<std::vector<int>>> faces;
  std::vector<int> topLoop;
  for (int i = 0; i < n; ++i) topLoop.push_back(i);
  faces.push_back({topLoop});
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    // Foot i is stored at n + i, after the n top corners. The loop runs along the foot and back
    // along the top, so the normal points outward.
    faces.push_back({{n + i, n + j, j, i}});
  }
  CBrepBody* body = BuildPlanarBody(v, faces);
  body->SetIsShell(true);
  return body;
}

// The area is signed: positive for a counter-clockwise polygon, negative for a clockwise one.
double ShoelaceArea(const std::vector<CVec2<double>>& polygon) {
  double twice = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const CVec2<double>& a = polygon[i];
    const CVec2<double>& b = polygon[(i + 1) % polygon.size()];
    twice += a.x * b.y - a.y * b.x;
  }
  return twice / 2;
}

// The area between the ridge's section and the same two lines moved down by distance along their
// normals, closed by vertical lines at the outer ends. The determinant equals -sin(gamma1 +
// gamma2), so the angles must not add up to zero, as they do for flat ground.
double RidgeSectionArea(double run1, double gamma1, double run2, double gamma2, double distance) {
  // Upward normals of the two faces in (y, z); the ridge at the origin.
  const CVec2<double> n1{-std::sin(gamma1), std::cos(gamma1)};
  const CVec2<double> n2{std::sin(gamma2), std::cos(gamma2)};
  const CVec2<double> e1{-run1, -run1 * std::tan(gamma1)};
  const CVec2<double> e2{run2, -run2 * std::tan(gamma2)};
  // The moved lines p . n = -distance and the point where they meet.
  const double det = n1.x * n2.y - n1.y * n2.x;
  // Cramer's rule. With both angles at 45 degrees det is -1, and m lies at y = 0, z = -1.414 *
  // distance, straight below the ridge.
  const CVec2<double> m{(-distance * n2.y + distance * n1.y) / det,
                        (-distance * n1.x + distance * n2.x) / det};
  // A shift by distance along the normal is a drop of distance / cos(gamma) at a fixed y.
  const CVec2<double> e1Below{e1.x, e1.y - distance / std::cos(gamma1)};
  const CVec2<double> e2Below{e2.x, e2.y - distance / std::cos(gamma2)};
  // The points run clockwise, so the signed area is negative before fabs.
  return std::fabs(ShoelaceArea({e1, {0, 0}, e2, e2Below, m, e1Below}));
}

CCoord3<double> PlacedStrip::Frame() const {
  return CCoord3<double>(offset, {std::cos(angle), std::sin(angle), 0},
                         {-std::sin(angle), std::cos(angle), 0}, {0, 0, 1});
}

CVec2<double> PlanPoint(const CCoord3<double>& place, const CVec2<double>& p) {
  const CVec3<double> q = place.LocalToWorld(CVec3<double>{p.x, p.y, 0});
  return {q.x, q.y};
}

CBrepBody* StripGround() { return GridGround({0, 10000}, {-1500, 1500}); }

MainRoad PlacedStrip::Road() const {
  const CCoord3<double> place = Frame();
  MainRoad d;
  d.start = PlanPoint(place, d.start);
  d.end = PlanPoint(place, d.end);
  // Swapping the ends reverses the road's direction only; the ground stays, so the expected solid
  // is the same.
  if (reversed) std::swap(d.start, d.end);
  return d;
}

// The names become test name suffixes, so they must be unique and alphanumeric.
std::vector<PlacedStrip> StripPlacements() {
  return {PlacedStrip{"AlongX", 0, {0, 0, 0}, false}, PlacedStrip{"Reversed", 0, {0, 0, 0}, true},
          PlacedStrip{"FarFromTheOrigin", 0, {4.0e6, -3.0e6, 0}, false},
          PlacedStrip{"Rotated30", kPi / 6, {0, 0, 0}, false},
          PlacedStrip{"Rotated30Reversed", kPi / 6, {1000, 2000, 0}, true}};
}

::testing::AssertionResult BuildsTheStripDitch(const PlacedStrip& c, const MainRoadBuilder& build) {
  const CCoord3<double> place = c.Frame();
  Owned<CBrepBody> ground(StripGround());
  if (!ground->Transform(place.ToWorldMatrix()))
    return ::testing::AssertionFailure() << "the ground cannot be placed";
  // Copied after the placing and before the build, so that any difference found later comes from
  // the build.
  Owned<CBrepBody> before(ground->Clone());
  const MainRoad d = c.Road();
  Owned<CBody> ditch(build(ground.get(), d));
  // (top + bottom) / 2 * depth * length; top, bottom, two walls and two ends.
  ::testing::AssertionResult result = IsDitchSolid(ditch.get(), d.PrismVolume(), 6);
  // The cast relies on IsDitchSolid having rejected a null body and other body types.
  if (result) result = HasMainRoadWalls(*static_cast<const CBrepBody*>(ditch.get()), place);
  // A rotated ditch no longer fills an axis-aligned box of these sizes, so only unrotated
  // placements are compared.
  if (result && c.angle == 0)
    result = HasBox(
        ditch.get(),
        {c.offset + CVec3<double>{0, -1500, -1000}, c.offset + CVec3<double>{10000, 1500, 0}},
        1e-6);
  // The ground is read, never changed.
  if (result) result = IsUnchanged(*ground, *before);
  return result;
}

::testing::AssertionResult HasMainRoadWalls(const CBrepBody& ditch, const CCoord3<double>& place) {
  int left = 0, right = 0;
  for (int f = 0; f < ditch.FaceCount(); ++f) {
    const CVec3<double> normal = FaceNormal(ditch, f);
    const CVec3<double> across{normal * place.X, normal * place.Y, normal.z};
    // In the strip's frame a 45 degree wall has |across.y| of about 0.707, while the other faces
    // have about 0.
    if (std::fabs(across.y) < 0.5) continue;  // top, bottom and ends
    ++(across.y > 0 ? left : right);
    // The ditch widens upward, so its walls' outward normals point down. The negated comparison
    // also fails on NaN.
    if (!(std::fabs(across.z + std::sqrt(0.5)) <= 1e-9))
      return ::testing::AssertionFailure() << "face " << f << " has the normal's z " << across.z;
    for (const CVec3<double>& p : FaceSamples(ditch, f)) {
      // A wall stands 500 from the axis at z = -1000 and 1500 at z = 0, which is 500 + (q.z +
      // 1000).
      const CVec3<double> q = place.WorldToLocal(p);
      if (!(std::fabs(std::fabs(q.y) - (500 + (q.z + 1000))) <= 1e-6) ||
          (q.y > 0) != (across.y > 0))
        return ::testing::AssertionFailure() << "face " << f << " passes through (" << q.x << ", "
                                             << q.y << ", " << q.z << ") across the ditch";
    }
  }
  // Without this a body with no walls would pass, as the loop would have compared nothing.
  if (left == 0 || right == 0)
    return ::testing::AssertionFailure()
           << left << " faces of the left wall, " << right << " of the right wall";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult IsUnchanged(const CBrepBody& body, const CBrepBody& before) {
  // Equal counts come first, so that one index is valid in both bodies below.
  if (body.FaceCount() != before.FaceCount() || body.EdgeCount() != before.EdgeCount())
    return ::testing::AssertionFailure()
           << body.FaceCount() << " faces and " << body.EdgeCount() << " edges, before "
           << before.FaceCount() << " and " << before.EdgeCount();
  for (int e = 0; e < body.EdgeCount(); ++e) {
    const CCurve3d* now = body.GetEdge(e)->Curve();
    const CCurve3d* then = before.GetEdge(e)->Curve();
    // The comparison is exact and covers the end points only, pairing edges by index; it suits a
    // body and its own clone.
    if (now->StartPoint() != then->StartPoint() || now->EndPoint() != then->EndPoint())
      return ::testing::AssertionFailure() << "edge " << e << " moved";
  }
  return ::testing::AssertionSuccess();
}

DitchWallContext MainRoadWalls() {
  const MainRoad d;
  DitchWallContext context;
  context.depth = d.depth;
  context.start = d.start;
  context.u = {1, 0};
  context.topWidth = d.TopWidth();
  context.bottomWidth = d.BottomWidth();
  return context;
}

EdgeBody::EdgeBody(const std::vector<CCurve3d*>& curves) : m_body(new CBrepBody()) {
  for (CCurve3d* c : curves) m_body->AddEdge(c, -1, -1, -1, -1, -1, -1, false);
}

// The edges belong to m_body, so the list must not be used after this object is gone.
SideEdgeList EdgeBody::Edges() const {
  SideEdgeList edges;
  for (int i = 0; i < m_body->EdgeCount(); ++i) edges.push_back(m_body->GetEdge(i));
  return edges;
}

CCurve3d* Line(const CVec3<double>& p, const CVec3<double>& q) { return new CLine3d(p, q); }

std::vector<CVec3<double>> FaceSamples(const CBrepBody& body, int face) {
  std::vector<CVec3<double>> points;
  const CFace* f = body.GetFace(face);
  for (int l = 0; l < f->LoopCount(); ++l)
    for (int k = 0; k < f->GetLoop(l)->CoedgeCount(); ++k) {
      // Start points suffice, since each coedge of a closed loop ends where the next one starts.
      const CVec2<double> uv = f->GetLoop(l)->GetCurve(k)->StartPoint();
      points.push_back(f->Surface()->GetPoint(uv.x, uv.y));
    }
  CVec3<double> middle;
  FaceNormal(body, face, &middle);
  points.push_back(middle);
  return points;
}

// Only the direction of across matters, but it must not be zero, as it is divided by its length.
// The corners are in the frame's (X, Y), with Y up and the top at 0.
DitchSectionRecord VerticalSection(const CVec3<double>& origin, CVec2<double> across) {
  DitchSectionRecord r;
  const double length = across.Length();
  r.frame.origin = origin;
  r.frame.X = {across.x / length, across.y / length, 0};
  r.frame.Y = {0, 0, 1};
  r.frame.Z = r.frame.X ^ r.frame.Y;
  r.corners[0] = {1500, 0};
  r.corners[1] = {-1500, 0};
  r.corners[2] = {-500, -1000};
  r.corners[3] = {500, -1000};
  r.split = true;
  return r;
}

::testing::AssertionResult IsDitchSolid(const CBody* body, double volume, int faces,
                                        double relTol) {
  if (!body) return ::testing::AssertionFailure() << "no body";
  if (body->Type() != CBody::kBodyBrep)
    return ::testing::AssertionFailure() << "body of type " << body->Type();
  const auto* brep = static_cast<const CBrepBody*>(body);
  ::testing::AssertionResult solid = IsSolidCheckedByOcct(brep, volume, relTol);
  if (!solid) return solid;
  // A negative count skips the face check, for callers that cannot name a number.
  if (faces < 0) return ::testing::AssertionSuccess();
  // Merging changes a body, so it works on a clone. Walls cut in halves at a split in the ground
  // then count as one face each.
  Owned<CBrepBody> merged(brep->Clone());
  merged->MergeFaces(g_DistEpsilon, g_AngleEpsilon);
  if (merged->FaceCount() != faces)
    return ::testing::AssertionFailure() << merged->FaceCount() << " faces after merging ("
                                         << brep->FaceCount() << " before), expected " << faces;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult HasBox(const CBody* body, const CBox3<double>& box, double tol) {
  if (!body) return ::testing::AssertionFailure() << "no body";
  const CBox3<double> b = body->Box();
  const double got[6] = {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z};
  const double want[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
  for (int i = 0; i < 6; ++i)
    if (!(std::fabs(got[i] - want[i]) <= tol))
      return ::testing::AssertionFailure()
             << "box [" << b.min.x << ", " << b.min.y << ", " << b.min.z << "] - [" << b.max.x
             << ", " << b.max.y << ", " << b.max.z << "], expected [" << box.min.x << ", "
             << box.min.y << ", " << box.min.z << "] - [" << box.max.x << ", " << box.max.y << ", "
             << box.max.z << "]";
  return ::testing::AssertionSuccess();
}

}  // namespace ormo::test
