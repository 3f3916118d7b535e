// Bad input to every exported creating method, one table: each numeric argument replaced in
// turn by a value that is not a number, infinite, zero, negative or far outside the modeling
// range; each integer by values outside its domain; each pointer by null and each outline by
// an empty and a self-crossing one. The result must be null (leaving no face-role tags), or a
// body that passes our validity check and Open CASCADE's analyzer through the bridge.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "archi/outline_fixtures.h"
#include "ormo/archi_builder.h"
#include "ormo/column_cap.h"
#include "ormo/door_path.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/nurbs_surface.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using V2 = CVec2<double>;
using V3 = CVec3<double>;

// How an object argument is spoiled.
enum class Spoil { kNone, kNull, kEmpty, kCrossing };

// Words for the failure messages. The default branch covers kNone.
const char* SpoilName(Spoil s) {
  switch (s) {
    case Spoil::kNull:
      return "null";
    case Spoil::kEmpty:
      return "empty";
    case Spoil::kCrossing:
      return "self-crossing";
    default:
      return "as given";
  }
}

// What kind of number an argument is, and so which bad values it is given.
enum class Kind {
  kReal,   // NaN, +-infinity, 0, negative, +-1e12
  kInt,    // -1, 0, INT_MAX, INT_MIN
  kCount,  // the length of an array passed beside it: -1, 0, INT_MIN (more would read past it)
};

// Integer arguments are stored as doubles too, so one vector can carry a whole call; a 32-bit int
// survives the trip exactly. A row written with two fields is a real number.
struct Arg {
  const char* name;
  double value;
  Kind kind = Kind::kReal;
};

// The values are tried one after another in place of the table's value. An argument of 3200 gets
// NaN, both infinities, 0, -3200, 1e12 and -1e12.
std::vector<double> BadValues(const Arg& a) {
  const double inf = std::numeric_limits<double>::infinity();
  switch (a.kind) {
    case Kind::kInt:
      // These limits fit a double exactly, so the cast back in Args::Int gives the same integers.
      return {-1, 0, INT_MAX, INT_MIN};
    case Kind::kCount:
      return {-1, 0, INT_MIN};
    default:
      // The maximum with 1.0 keeps the negative value well away from zero: 0.1 gives -1 rather
      // than -0.1, and 0 gives -1 rather than a second zero.
      return {std::nan(""), inf, -inf, 0, -std::max(std::fabs(a.value), 1.0), 1e12, -1e12};
  }
}

// The arguments of one call: the numbers in the table's order, and at most one spoiled object.
// Every object made for the call is held here until the call's result has been checked.
class Args {
 public:
  Args(std::vector<double> values, int spoiled, Spoil spoil)
      : m_values(std::move(values)), m_spoiled(spoiled), m_spoil(spoil) {}

  double operator[](size_t i) const { return m_values[i]; }
  // Casting NaN, infinity or 1e12 to int is undefined behaviour. An argument read through here
  // must therefore be marked kInt or kCount in the table, so that BadValues offers it integers
  // that fit.
  int Int(size_t i) const { return static_cast<int>(m_values[i]); }
  // Takes two neighbouring values, so the x and y rows must stand together in the table; Vec3 and
  // Frame need three in a row in the same way.
  V2 Vec2(size_t i) const { return {m_values[i], m_values[i + 1]}; }
  V3 Vec3(size_t i) const { return {m_values[i], m_values[i + 1], m_values[i + 2]}; }
  // The frame with its origin at the values i, i + 1, i + 2 and the unit axes.
  CCoord3<double> Frame(size_t i) const {
    return CCoord3<double>(Vec3(i), {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  }

  // Whether object argument k is passed (it is not the one spoiled to null).
  bool Passed(int k) const { return !(k == m_spoiled && m_spoil == Spoil::kNull); }
  // Object argument k, made by the caller: null when it is the one spoiled so.
  template <class T>
  T* Object(int k, T* made) {
    // The object is stored before the null decision, so one that is withheld from the call still
    // has an owner. Helper objects pass k = -1, which cannot come back null: a run with m_spoiled
    // = -1 uses kNone, and in the other runs -1 matches no argument.
    m_keep.emplace_back(made);
    return Passed(k) ? made : nullptr;
  }
  // An array or record argument k of the caller's: null when it is the one spoiled so.
  template <class T>
  T* Pointer(int k, T* given) const {
    // Nothing is stored here, because the callers pass addresses of their own local arrays and
    // records, which live until the call returns.
    return Passed(k) ? given : nullptr;
  }
  // An outline argument: null, empty or self-crossing when it is the spoiled one.
  CPolygon* Outline(int k, CPolygon* made) {
    // Null is already dealt with by Object, so the branches below handle the spoils that replace
    // the outline by another one. The original stays in m_keep although it is not passed.
    CPolygon* given = Object(k, made);
    if (k != m_spoiled) return given;
    if (m_spoil == Spoil::kEmpty) return Object(-1, new CPolygon);
    if (m_spoil == Spoil::kCrossing) {
      // The first and third edges are the two diagonals of a square and cross at (0, 0). The two
      // triangles they form run in opposite directions, so the signed area sums to zero.
      const V2 bowTie[4] = {{-500, -500}, {500, 500}, {500, -500}, {-500, 500}};
      return Object(-1, new CPolygon(bowTie, 4));
    }
    return given;
  }
  // A chain of curves: null or empty when it is the spoiled one.
  CCoedgeList* Chain(int k, CCoedgeList* made) {
    // Works like Outline: Object handles null, and an empty chain takes the place of the given one
    // for kEmpty.
    CCoedgeList* given = Object(k, made);
    if (k == m_spoiled && m_spoil == Spoil::kEmpty) return Object(-1, new CCoedgeList);
    return given;
  }

 private:
  std::vector<double> m_values;
  // Index into Entry::objects of the argument to spoil, or -1 when the objects are passed as made.
  int m_spoiled;
  Spoil m_spoil;
  // Holds base class pointers, so a type given to Object must derive from CReferenced. The
  // references are dropped when Args is destroyed, so Args has to outlive the check of the body.
  std::vector<CRefPtr<CReferenced>> m_keep;
};

// The position of this record in Entry::objects is the number k that the entry's call passes to
// Object, Outline, Chain or Pointer. If the two disagree, the wrong argument is spoiled and the
// failure message names another one.
struct ObjectArg {
  const char* name;
  std::vector<Spoil> spoils;
};

// One exported creating method: its numbers with values that build a body, its object
// arguments, and the call. shell: the method makes open shells.
struct Entry {
  // Becomes part of the test's name, so it must be unique in the table and made of letters, digits
  // or underscores, as GoogleTest demands.
  const char* name;
  std::vector<Arg> args;
  std::vector<ObjectArg> objects;
  // Reads the numbers by their index in args, so inserting or moving a row means renumbering the
  // reads in this function.
  std::function<CBody*(GArchiBodyBuilder&, Args&)> call;
  bool shell = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the name; without it the parameter
// would be shown as raw bytes.
void PrintTo(const Entry& e, std::ostream* os) { *os << e.name; }

// A horizontal plane at height z whose parameter ranges are so wide that outlines on it stay
// inside. The caller owns the result and hands it to Args::Object.
CPlane* Ground(double z = 0) {
  return new CPlane(V3{0, 0, z}, V3{1, 0, 0}, V3{0, 1, 0}, {-1e100, 1e100}, {-1e100, 1e100});
}

// A gentle free-form curve 2 m long (type 3), scaled by s.
CNurbsCurve2d* FreeForm(double s) {
  // The scale acts on the points but not on the parameters. With s = 0 the three points coincide
  // at the origin while their parameters remain 0, 1 and 2.
  const V2 points[3] = {{0, 0}, {1000 * s, 150 * s}, {2000 * s, 0}};
  const V2 tangents[3] = {};
  const double params[3] = {0, 1, 2};
  return new CNurbsCurve2d(3, points, tangents, params);
}

// A flat terrain patch w wide and w * 3 / 4 deep at height 50 over the origin.
CNurbsSurface* Patch(double w) {
  CNurbsSurface* s = new CNurbsSurface(1, 1, 2, 2);
  // The depth follows the width, so one bad number spoils both directions. A width of 4000 gives a
  // depth of 3000, 0 collapses the four corners into one point, and -4000 turns the patch half a
  // circle about the vertical axis without reversing its orientation.
  const double d = 0.75 * w;
  s->SetCtrlPt(0, 0, {0, 0, 50, 1});
  s->SetCtrlPt(1, 0, {w, 0, 50, 1});
  s->SetCtrlPt(0, 1, {0, d, 50, 1});
  s->SetCtrlPt(1, 1, {w, d, 50, 1});
  return s;
}

// The local wall arguments after the curve, in order.
const std::vector<Arg> kWallValues = {{"leftOffset", 120}, {"thickness", 240}, {"lean", 0},
                                      {"startBottom", 0},  {"startTop", 3000}, {"endBottom", 0},
                                      {"endTop", 3000}};

// The first list is taken by value and extended as a copy, so shared lists such as kOrigin and
// kWallValues stay unchanged.
std::vector<Arg> With(std::vector<Arg> first, const std::vector<Arg>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

// A local wall along the curve made from the first value; the wall's values follow it.
Entry LocalWall(const char* name, Arg size, std::function<CCurve2d*(double)> curve, double lean = 0,
                double endTop = 3000) {
  // The size takes index 0 and moves the wall's values up by one: lean is then at 3 and endTop at
  // 7, the two places overwritten below. Reordering kWallValues would make these lines change
  // other arguments.
  std::vector<Arg> args = With({size}, kWallValues);
  args[3].value = lean;
  args[7].value = endTop;
  // The curve maker is captured by copy because the entry is called long after LocalWall has
  // returned. It runs again for each call with the current size, so a bad size reaches the curve
  // itself.
  return {name, args, {{"curve", {Spoil::kNull}}}, [curve](GArchiBodyBuilder& b, Args& a) {
            return b.WallBody(a.Object(0, curve(a[0])), a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
          }};
}

// Where these come first they fill indices 0 to 2 and the entry's own numbers start at 3. The
// shell entries put them last, and the index given to Frame changes to match.
const std::vector<Arg> kOrigin = {{"origin.x", 1000}, {"origin.y", -500}, {"origin.z", 200}};

// Builds the table. In an entry, the rows of numbers, the list of objects and the indices used in
// the call must agree; the compiler cannot check this, so a change to one of them needs a look at
// the other two.
std::vector<Entry> Entries() {
  const std::vector<Spoil> kOutlineSpoils = {Spoil::kNull, Spoil::kEmpty, Spoil::kCrossing};
  std::vector<Entry> e;
  e.push_back({"UniformColumn",
               With(kOrigin, {{"top", 3200}}),
               {{"section", kOutlineSpoils}},
               [](GArchiBodyBuilder& b, Args& a) {
                 return b.UniformColumn(a.Frame(0), a.Outline(0, test::SquareOutline(200)), a[3]);
               }});
  e.push_back({"VariantCircleColumn",
               With(kOrigin, {{"r1", 300}, {"r2", 200}, {"top", 3200}}),
               {},
               [](GArchiBodyBuilder& b, Args& a) {
                 return b.VariantCircleColumn(a.Frame(0), a[3], a[4], a[5]);
               }});
  e.push_back({"VariantEllipseColumn",
               With(kOrigin, {{"a1", 300}, {"b1", 200}, {"a2", 250}, {"b2", 150}, {"top", 3200}}),
               {},
               [](GArchiBodyBuilder& b, Args& a) {
                 return b.VariantEllipseColumn(a.Frame(0), a[3], a[4], a[5], a[6], a[7]);
               }});
  {
    std::vector<Arg> args = kOrigin;
    const char* names[16] = {"b0.x", "b0.y", "b1.x", "b1.y", "b2.x", "b2.y", "b3.x", "b3.y",
                             "t0.x", "t0.y", "t1.x", "t1.y", "t2.x", "t2.y", "t3.x", "t3.y"};
    // Both rings run counter-clockwise from the lower left corner: a square of side 600 at the
    // bottom and one of side 400 at the top.
    const double corners[16] = {-300, -300, 300, -300, 300, 300, -300, 300,
                                -200, -200, 200, -200, 200, 200, -200, 200};
    for (int i = 0; i < 16; ++i) args.push_back({names[i], corners[i]});
    args.push_back({"top", 3200});
    e.push_back({"VariantRectangleColunm",
                 args,
                 {{"bottom", {Spoil::kNull}}, {"top", {Spoil::kNull}}},
                 [](GArchiBodyBuilder& b, Args& a) {
                   V2 bottom[4], top[4];
                   for (int i = 0; i < 4; ++i) {
                     // Corner i takes two values. The bottom fills indices 3 to 10 and the top 11
                     // to 18, which leaves 19 for the height.
                     bottom[i] = a.Vec2(3 + 2 * i);
                     top[i] = a.Vec2(11 + 2 * i);
                   }
                   return b.VariantRectangleColunm(a.Frame(0), a.Pointer(0, bottom),
                                                   a.Pointer(1, top), a[19]);
                 }});
  }
  e.push_back({"ThicknessBody",
               {{"plan.x", 100},
                {"plan.y", 200},
                {"plane.z", 300},
                {"offset0", 20},
                {"offset1", 220},
                {"direction.x", 0.1},
                {"direction.y", 0},
                {"direction.z", 1}},
               {{"outline", kOutlineSpoils},
                {"surface", {Spoil::kNull}},
                {"offsets", {Spoil::kNull}},
                {"direction", {Spoil::kNull}}},
               [](GArchiBodyBuilder& b, Args& a) {
                 // Local copies give the method addresses to read from, and they last until it
                 // returns. The table's direction (0.1, 0, 1) is not of unit length.
                 double offsets[2] = {a[3], a[4]};
                 V3 direction = a.Vec3(5);
                 return b.ThicknessBody(a.Vec2(0), a.Outline(0, test::SquareOutline(1000)),
                                        a.Object(1, Ground(a[2])), a.Pointer(2, offsets),
                                        a.Pointer(3, &direction));
               }});
  // The point lies on the arc at 36 degrees, moved by the frame's origin: about (5045.1, 2438.9),
  // and 900 above the origin's height. It is worked out from the table's numbers, so when the
  // radius or origin is spoiled it stays put and no longer fits the arc.
  e.push_back({"WindowBody",
               With(kOrigin, {{"radius", 5000},
                              {"d1", 100},
                              {"d2", 200},
                              {"point.x", 5000 * std::cos(kPi / 5) + 1000},
                              {"point.y", 5000 * std::sin(kPi / 5) - 500},
                              {"point.z", 1100},
                              {"side", 0, Kind::kInt}}),
               {{"arc", {Spoil::kNull}}, {"section", kOutlineSpoils}},
               [](GArchiBodyBuilder& b, Args& a) {
                 CArc2d* arc = a.Object(0, new CArc2d(V2{0, 0}, a[3], 0.0, kPi / 2, 1));
                 return b.WindowBody(a.Frame(0), arc, a[4], a[5],
                                     a.Outline(1, test::RectangleOutline(-400, 0, 400, 1200)),
                                     a.Vec3(6), a.Int(9));
               }});
  e.push_back({"CreateLandBody",
               {{"width", 4000}, {"zb", -100}, {"factor", 0.01}},
               {{"surface", {Spoil::kNull}}},
               [](GArchiBodyBuilder& b, Args& a) {
                 return b.CreateLandBody(a.Object(0, Patch(a[0])), a[1], a[2]);
               }});
  e.push_back({"CylindricalPile",
               With(kOrigin, {{"W", 800}, {"L", 1200}, {"H", 6000}, {"R", 150}}),
               {},
               [](GArchiBodyBuilder& b, Args& a) {
                 return b.CylindricalPile(a.Frame(0), a[3], a[4], a[5], a[6]);
               }});
  const std::vector<ObjectArg> kBeamObjects = {{"section", kOutlineSpoils},
                                               {"arc", {Spoil::kNull}}};
  e.push_back(
      {"EllipseBeamInAFrame",
       {{"origin.z", 300}, {"z1", 900}, {"a", 5000}, {"b", 4000}},
       kBeamObjects,
       [](GArchiBodyBuilder& b, Args& a) {
         // The frame is built by hand because this entry varies just its height; Frame(0) would
         // take z1 and a as coordinates as well.
         const CCoord3<double> frame(V3{0, 0, a[0]}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
         CEllipse2d* arc = a.Object(1, new CEllipse2d({0, 0}, {1, 0}, a[2], a[3], 0.0, kPi / 2, 1));
         return b.EllipseBeam(a.Outline(0, test::RectangleOutline(-100, 0, 100, 300)), frame, arc,
                              a[1]);
       }});
  // The two half-axes are equal here, so the table's own values give a circular arc in an ellipse
  // object. Spoiling one of them makes the axes differ.
  e.push_back(
      {"EllipseBeamBetweenElevations",
       {{"z0", 300}, {"z1", 300}, {"a", 5000}, {"b", 5000}},
       kBeamObjects,
       [](GArchiBodyBuilder& b, Args& a) {
         CEllipse2d* arc = a.Object(1, new CEllipse2d({0, 0}, {1, 0}, a[2], a[3], 0.0, kPi / 2, 1));
         return b.EllipseBeam(a.Outline(0, test::RectangleOutline(-100, 0, 100, 300)), arc, a[0],
                              a[1]);
       }});
  e.push_back(LocalWall("StraightWall", {"length", 5000}, [](double s) {
    return new CLine2d(V2{0, 0}, V2{s, 0});
  }));
  // The wall leans by 0.1 and its top rises from 3000 to 3500 over a length of 5000, a slope of 1
  // in 10.
  e.push_back(LocalWall(
      "LeaningSlopedStraightWall", {"length", 5000},
      [](double s) {
        return new CLine2d(V2{0, 0}, V2{s, 0});
      },
      0.1, 3500));
  e.push_back(LocalWall("LevelArcWall", {"radius", 5000}, [](double r) {
    return new CArc2d(V2{0, 0}, r, 0.0, kPi / 2, 1);
  }));
  e.push_back(LocalWall(
      "LeaningSlopedArcWall", {"radius", 5000},
      [](double r) {
        return new CArc2d(V2{0, 0}, r, 0.0, kPi / 2, 1);
      },
      0.1, 3500));
  e.push_back(LocalWall("FreeFormWall", {"scale", 1}, FreeForm));
  e.push_back(LocalWall("EllipseWall", {"a", 3000}, [](double a) {
    return new CEllipse2d(V2{0, 0}, V2{1, 0}, a, 2000, 0.0, kPi / 2, 1);
  }));
  e.push_back({"WallInAFrame",
               With(With(kOrigin, {{"length", 5000}}), kWallValues),
               {{"curve", {Spoil::kNull}}},
               [](GArchiBodyBuilder& b, Args& a) {
                 // The origin and the length take indices 0 to 3, so the wall's values are read
                 // from 4 to 10, three places later than in LocalWall.
                 CLine2d* line = a.Object(0, new CLine2d(V2{0, 0}, V2{a[3], 0}));
                 return b.WallBody(a.Frame(0), line, a[4], a[5], a[6], a[7], a[8], a[9], a[10]);
               }});
  // These follow the origin and the size, so leftOffset is at index 4, topNormal starts at 10 and
  // bottomNormal at 13. The normals are not of unit length: (0, 0.3, 1) measures about 1.044.
  const std::vector<Arg> kCutValues = {
      {"leftOffset", 120},   {"thickness", 240},       {"lean", 0},
      {"startHeight", 3000}, {"endHeight", 3000},      {"endBottom", 0},
      {"topNormal.x", 0},    {"topNormal.y", 0.3},     {"topNormal.z", 1},
      {"bottomNormal.x", 0}, {"bottomNormal.y", -0.2}, {"bottomNormal.z", 1}};
  // Capturing by reference is fine for this helper, which is used inside Entries alone. The
  // function it stores in the entry outlives Entries and so copies the curve maker.
  auto cutWall = [&](const char* name, std::function<CCurve2d*(double)> curve) {
    return Entry{name,
                 With(With(kOrigin, {{"size", 5000}}), kCutValues),
                 {{"curve", {Spoil::kNull}}},
                 [curve](GArchiBodyBuilder& b, Args& a) {
                   return b.WallBody(a.Frame(0), a.Object(0, curve(a[3])), a[4], a[5], a[6], a[7],
                                     a[8], a[9], false, false, a.Vec3(10), a.Vec3(13));
                 }};
  };
  e.push_back(cutWall("CutStraightWall", [](double s) { return new CLine2d(V2{0, 0}, V2{s, 0}); }));
  e.push_back(cutWall("CutArcWall", [](double r) {
    return new CArc2d(V2{0, 0}, r, 0.0, kPi / 2, 1);
  }));
  e.push_back({"WallShellOfAChain",
               With({{"h0", 0}, {"h1", 3000}, {"dir.x", 0.2}, {"dir.y", 0}, {"dir.z", 1}}, kOrigin),
               {{"profile", {Spoil::kNull, Spoil::kEmpty}}},
               [](GArchiBodyBuilder& b, Args& a) {
                 CCoedgeList* chain = new CCoedgeList;
                 chain->AddCurve(new CLine2d(V2{0, 0}, V2{3000, 0}), false);
                 // The arc starts at -90 degrees about (3000, 1000), which is (3000, 0), the end
                 // of the line, and heads along +x there. The chain is therefore connected and
                 // smooth, and ends at (4000, 1000).
                 chain->AddCurve(new CArc2d(V2{3000, 1000}, 1000, -kPi / 2, 0.0, 1), false);
                 return b.WallShell(a.Chain(0, chain), a[0], a[1], a.Vec3(2), a.Frame(5));
               },
               true});
  e.push_back({"WallShellOfACurve",
               With({{"h0", 0}, {"h1", 3000}}, kOrigin),
               {{"curve", {Spoil::kNull}}},
               [](GArchiBodyBuilder& b, Args& a) {
                 return b.WallShell(a.Object(0, new CArc2d(V2{0, 0}, 4000, 0.0, kPi / 2, 1)), a[0],
                                    a[1], a.Frame(2));
               },
               true});
  // The order differs from kWallValues: both bottoms come before both tops. With these numbers the
  // wall is 3000 high at its start and 3300 at its end.
  const std::vector<Arg> kFourHeights = {
      {"startBottom", 0}, {"endBottom", 200}, {"startTop", 3000}, {"endTop", 3500}};
  e.push_back({"WallShellWithFourHeights",
               With(With(kFourHeights, {{"dir.x", 0}, {"dir.y", 0.1}, {"dir.z", 1}}), kOrigin),
               {{"curve", {Spoil::kNull}}},
               [](GArchiBodyBuilder& b, Args& a) {
                 return b.WallShell(a.Object(0, FreeForm(1)), a[0], a[1], a[2], a[3], a.Vec3(4),
                                    a.Frame(7));
               },
               true});
  e.push_back({"BevelWallShell",
               With(With(kFourHeights, {{"angle", 0.2}}), kOrigin),
               {{"curve", {Spoil::kNull}}},
               [](GArchiBodyBuilder& b, Args& a) {
                 return b.WallShell(a.Object(0, new CLine2d(V2{0, 0}, V2{4000, 0})), a[0], a[1],
                                    a[2], a[3], a[4], a.Frame(5));
               },
               true});
  e.push_back({"TrapezoidFlight",
               {{"length", 3000},
                {"thickness", 150},
                {"riser", 175},
                {"height", 1750},
                {"startEdge", 0, Kind::kInt}},
               {{"footprint", kOutlineSpoils}, {"plane", {Spoil::kNull}}},
               [](GArchiBodyBuilder& b, Args& a) {
                 // The length shapes the footprint instead of going to the method as a number, so
                 // a bad length arrives as a bad outline; 0 gives a rectangle without width. The
                 // riser of 175 divides the height of 1750 into 10 equal steps.
                 CPolygon* footprint = a.Outline(0, test::RectangleOutline(0, 0, a[0], 1200));
                 return b.TrapezoidFlight(footprint, a.Object(1, Ground()), a[1], a[2], a[3],
                                          a.Int(4), true, false);
               }});
  // Unlike the straight flight, the riser is an integer here and is read through Int, so its row
  // must stay kInt. The rise of 1000 holds four risers of 250.
  e.push_back({"SpiralFlight",
               {{"centre.x", 1000},
                {"centre.y", -500},
                {"width", 1000},
                {"thickness", 150},
                {"startRadius", 800},
                {"endRadius", 900},
                {"angle", kPi / 2},
                {"bottom", 0},
                {"top", 1000},
                {"riser", 250, Kind::kInt}},
               {},
               [](GArchiBodyBuilder& b, Args& a) {
                 return b.SpiralFlight(a.Vec2(0), a[2], a[3], a[4], a[5], a[6], a[7], a[8], false,
                                       a.Int(9), true, false);
               }});
  // Numbers and objects are indexed separately, so the count named layers is value 5 while the
  // array named layers is object 0. Spoiling the array to null leaves the count at 3.
  e.push_back({"ColumnCap",
               {{"z0", 0},
                {"z1", 300},
                {"z2", 500},
                {"position.x", 100},
                {"position.y", -50},
                {"layers", 3, Kind::kCount},
                {"clipCount", 1, Kind::kCount}},
               {{"layers", {Spoil::kNull}},
                {"first section", kOutlineSpoils},
                {"clip polygons", {Spoil::kNull}},
                {"first clip polygon", kOutlineSpoils}},
               [](GArchiBodyBuilder&, Args& a) {
                 // Of the three sections the first can be spoiled; the other two pass -1 and are
                 // merely kept alive.
                 CPolygon* sections[3] = {a.Outline(1, test::SquareOutline(300)),
                                          a.Object(-1, test::SquareOutline(400)),
                                          a.Object(-1, test::SquareOutline(250))};
                 // The arrays hold three layers and one clip polygon, matching the counts in the
                 // table. Enlarging a count without its array would make the method read past the
                 // end.
                 GColumnCapBuilder::GLayer layers[3];
                 for (int i = 0; i < 3; ++i) layers[i] = {a[i], sections[i]};
                 CPolygon* clip[1] = {a.Outline(3, test::SquareOutline(350, {100, -50}))};
                 return GColumnCapBuilder::CreateBody(a.Pointer(0, layers), a.Int(5), a.Vec2(3),
                                                      a.Pointer(2, clip), a.Int(6));
               }});
  e.push_back(
      {"DoorPath",
       With(kOrigin, {{"leaf.x", 900},
                      {"leaf.y", 0},
                      {"leaf.z", 0},
                      {"height.x", 0},
                      {"height.y", 0},
                      {"height.z", 2100},
                      {"angle", kPi / 2},
                      {"sense", 1, Kind::kInt},
                      {"count", 1, Kind::kCount}}),
       {{"doors", {Spoil::kNull}}},
       [](GArchiBodyBuilder&, Args& a) {
         // The record takes the sense before the angle, while the table lists the angle first,
         // hence index 10 ahead of index 9. There is one record, so the count may not exceed 1.
         GDoorPathBodyBuilder::CDoorInfo door{a.Vec3(0), a.Vec3(3), a.Vec3(6), a.Int(10), a[9]};
         return GDoorPathBodyBuilder::CreatePathBody(a.Pointer(0, &door), a.Int(11));
       }});
  return e;
}

// Null, with no face-role tags left behind, or a sound body: valid by our check (a closed solid,
// or an open shell for the shell methods), accepted by Open CASCADE's analyzer, and with one tag
// per face when tags were recorded.
::testing::AssertionResult NullOrSound(GArchiBodyBuilder& builder, CBody* body, bool shell) {
  // Null is an accepted result here, so a caller that needs a body must test for one beforehand.
  // The tags looked at are those of the whole builder, which has to be fresh for this call.
  if (!body) {
    if (!builder.FaceTags().empty())
      return ::testing::AssertionFailure() << "null, but face tags were left behind";
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult sound = ::testing::AssertionSuccess();
  test::BrepOf brep(body);
  std::string report;
  // The order matters: the later branches use the representation and need it to exist. A failure
  // is stored rather than returned, so that the clean-up at the end runs in that case too.
  if (!brep.get()) {
    sound = ::testing::AssertionFailure() << "no boundary representation";
  } else if (brep->IsShell() != shell) {
    sound = ::testing::AssertionFailure() << (shell ? "a solid" : "a shell");
  } else if (brep->FaceCount() == 0 || !brep->IsValid(0x101F)) {
    sound = ::testing::AssertionFailure() << "fails IsValid(0x101F)";
  } else if (!CheckWithOcct(*body, &report)) {
    sound = ::testing::AssertionFailure() << "Open CASCADE's analyzer: " << report;
  } else {
    // A body without a tag entry, or with an empty one, passes. Otherwise the counts must match:
    // six faces with five tags fail.
    auto tags = builder.FaceTags().find(body);
    if (tags != builder.FaceTags().end() && !tags->second.empty() &&
        static_cast<int>(tags->second.size()) != brep->FaceCount())
      sound = ::testing::AssertionFailure()
              << tags->second.size() << " tags for " << brep->FaceCount() << " faces";
  }
  // The tags are found by the body's address, so they are removed while that address still belongs
  // to this body.
  builder.EraseFaceTags(body);
  body->Free();
  return sound;
}

class BadInputTest : public ::testing::TestWithParam<Entry> {
 protected:
  // One call on a builder of its own.
  ::testing::AssertionResult Call(const Entry& entry, const std::vector<double>& values,
                                  int spoiled, Spoil spoil) {
    // With a builder for each call, tags left by an earlier failure cannot upset the null check of
    // a later one.
    GArchiBodyBuilder builder;
    Args args(values, spoiled, spoil);
    // The check finishes before args is destroyed, so curves and outlines the body may still refer
    // to are alive during it.
    return NullOrSound(builder, entry.call(builder, args), entry.shell);
  }
};

// Runs once per table entry. It first proves the unspoiled call, then changes one number at a
// time, then one object at a time. UniformColumn, with four real numbers and three outline spoils,
// makes 1 + 28 + 3 = 32 calls.
TEST_P(BadInputTest, NullOrASoundBody) {
  const Entry& entry = GetParam();
  std::vector<double> values;
  for (const Arg& a : entry.args) values.push_back(a.value);
  {
    // The table's own values build a sound body.
    GArchiBodyBuilder builder;
    Args args(values, -1, Spoil::kNone);
    CBody* body = entry.call(builder, args);
    // NullOrSound would accept a null body, so this has to be asked separately. The assertion ends
    // the test, because bad values prove little when the good ones build nothing.
    ASSERT_NE(body, nullptr) << "the table's values give no body";
    ASSERT_TRUE(NullOrSound(builder, body, entry.shell));
  }
  for (size_t i = 0; i < entry.args.size(); ++i)
    for (double bad : BadValues(entry.args[i])) {
      // Starting from a fresh copy keeps the other numbers good, so a failure points at the
      // argument named in the message. EXPECT lets the remaining values run after a failure.
      std::vector<double> changed = values;
      changed[i] = bad;
      EXPECT_TRUE(Call(entry, changed, -1, Spoil::kNone)) << entry.args[i].name << " = " << bad;
    }
  // Here k is both the place in the table and the number the call compares in Args. The numbers
  // stay at the table's values.
  for (size_t k = 0; k < entry.objects.size(); ++k)
    for (Spoil spoil : entry.objects[k].spoils)
      EXPECT_TRUE(Call(entry, values, static_cast<int>(k), spoil))
          << entry.objects[k].name << " " << SpoilName(spoil);
}

// The last argument names the tests after the entries instead of numbering them, so one method can
// be chosen by filter, as in CreatingMethods/BadInputTest.NullOrASoundBody/UniformColumn.
INSTANTIATE_TEST_SUITE_P(CreatingMethods, BadInputTest, ::testing::ValuesIn(Entries()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
