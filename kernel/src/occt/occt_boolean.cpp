/*
 * Runs Open CASCADE's Boolean, splitter, general-fuse and sewing algorithms on operands and gives
 * results whose faces stand in an order set by where they came from. The usual path is to build
 * the algorithm, bind its output faces and edges to operand number and source index while the
 * algorithm object can still answer, sort the output into solids and free faces, and let
 * MakeResult order them by those origins. The order in which operands are collected matters: the
 * first to claim a piece is its main origin and so decides its place. Side tests against a plane
 * or a shell choose which result a piece goes to. A Standard_Failure ends as false or -1 in the
 * Run functions and as 0 in SideOfShell.
 */
#include "occt/occt_boolean.h"

#include <BOPAlgo_Options.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <ShapeFix_Solid.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace ormo::occt {

namespace {

// The order key of a face: the operand's rank (0, 1, then new faces), the source index and the
// face's position in the algorithm's output (pieces of one face keep their order).
struct FaceKey {
  int rank;
  int index;
  int position;
  // Compares field by field, so the operand outweighs the source index and that outweighs the
  // output position: {0, 5, 9} comes before {1, 0, 0}.
  bool operator<(const FaceKey& o) const {
    if (rank != o.rank) return rank < o.rank;
    if (index != o.index) return index < o.index;
    return position < o.position;
  }
};

// Ranks of new faces, and of no face at all.
constexpr int kNewRank = std::numeric_limits<int>::max() - 1;
// Larger than kNewRank, so that the key of any real face beats the start value in FirstKey and a
// shape without faces sorts last.
constexpr int kNoRank = std::numeric_limits<int>::max();

// A face with no origin, or with a negative operand, gets index 0, so new faces are told apart by
// their position alone.
FaceKey KeyOf(const TopoDS_Shape& face, const OriginMap& origins, int position) {
  const ShapeOrigin* o = origins.Seek(face);
  if (!o || o->operand < 0) return {kNewRank, 0, position};
  return {o->operand, o->index, position};
}

// Records the origins of an operand's faces and edges in the result of a builder algorithm:
// an unchanged sub-shape keeps itself, a split one gives its images.
void CollectOrigins(BRepAlgoAPI_BuilderAlgo& algo, const Operand& op, OriginMap& out) {
  // The index stored is the place in op.faces or in op.edges, depending on the list being
  // collected; a reader of the map has to know from the shape's type which list is meant.
  auto collect = [&](const std::vector<TopoDS_Shape>& subs) {
    for (size_t i = 0; i < subs.size(); ++i) {
      const TopoDS_Shape& s = subs[i];
      // The deleted test must come first: a deleted sub-shape has no images either, and would be
      // bound below as if it were unchanged.
      if (s.IsNull() || algo.IsDeleted(s)) continue;
      const int index = static_cast<int>(i);
      auto bind = [&](const TopoDS_Shape& image) {
        ShapeOrigin* known = out.ChangeSeek(image);
        if (!known) {
          out.Bind(image, ShapeOrigin{op.number, index});
        } else if (known->IndexIn(op.number) >= 0) {
          // An earlier face or edge of the same operand has it already.
        } else if (known->otherOperand < 0) {
          // One piece can stem from two operands, as where coplanar faces overlap. The operand
          // collected first stays the main origin, which sets the sort key, and the second is only
          // noted beside it.
          known->otherOperand = op.number;
          known->otherIndex = index;
        } else {
          // Reached only from the third operand on, as when RunFuseAll merges a face that three
          // bodies have in common.
          known->more.push_back({op.number, index});
        }
      };
      const TopTools_ListOfShape& images = algo.Modified(s);
      if (images.IsEmpty()) {
        bind(s);
        continue;
      }
      for (TopTools_ListOfShape::Iterator it(images); it.More(); it.Next()) bind(it.Value());
    }
  };
  collect(op.faces);
  collect(op.edges);
}

// Must run before Build. Non-destructive mode keeps the algorithm from altering the operands' own
// shapes, which are used afterwards to ask for images and may be used in further runs. A fuzzy
// value of zero or less leaves the algorithm's default in place.
void Configure(BRepAlgoAPI_BuilderAlgo& algo, double fuzzy) {
  algo.SetRunParallel(Standard_False);
  algo.SetNonDestructive(Standard_True);
  if (fuzzy > 0) algo.SetFuzzyValue(fuzzy);
}

// Warnings do not count as failure; only reported errors do.
bool Succeeded(const BRepAlgoAPI_BuilderAlgo& algo) { return algo.IsDone() && !algo.HasErrors(); }

// Runs the splitter of a shape by a tool shape.
bool SplitBy(BRepAlgoAPI_Splitter& splitter, const TopoDS_Shape& shape, const TopoDS_Shape& tool,
             double fuzzy) {
  // The splitter's result holds the pieces of the arguments only. The tool cuts them but its own
  // parts outside the shape do not appear.
  TopTools_ListOfShape args, tools;
  args.Append(shape);
  tools.Append(tool);
  splitter.SetArguments(args);
  splitter.SetTools(tools);
  Configure(splitter, fuzzy);
  splitter.Build();
  return Succeeded(splitter);
}

// The faces of a shape grouped into edge-connected pieces, in the order of first appearance.
std::vector<std::vector<TopoDS_Shape>> ConnectedFaces(const std::vector<TopoDS_Shape>& faces) {
  // The compound serves only to give the ancestor map a single shape to walk; it is not returned.
  TopoDS_Compound all;
  BRep_Builder b;
  b.MakeCompound(all);
  for (const TopoDS_Shape& f : faces) b.Add(all, f);
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
  TopExp::MapShapesAndAncestors(all, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
  // Map indices start at 1, so an index less one is the position in faces. This holds as long as
  // no face occurs twice in the list, since a repeated face gets no new index.
  TopTools_IndexedMapOfShape index;
  for (const TopoDS_Shape& f : faces) index.Add(f);
  std::vector<int> piece(faces.size(), -1);
  std::vector<std::vector<TopoDS_Shape>> pieces;
  for (size_t i = 0; i < faces.size(); ++i) {
    if (piece[i] >= 0) continue;
    int p = static_cast<int>(pieces.size());
    pieces.emplace_back();
    std::vector<size_t> stack = {i};
    // A face is marked when it is pushed, not when it is popped, so it enters the stack once even
    // if several of its edges lead to it.
    piece[i] = p;
    while (!stack.empty()) {
      size_t f = stack.back();
      stack.pop_back();
      pieces[p].push_back(faces[f]);
      for (TopExp_Explorer e(faces[f], TopAbs_EDGE); e.More(); e.Next()) {
        const TopTools_ListOfShape* nb = edgeFaces.Seek(e.Current());
        if (!nb) continue;
        for (TopTools_ListOfShape::Iterator it(*nb); it.More(); it.Next()) {
          int k = index.FindIndex(it.Value()) - 1;
          if (k >= 0 && piece[k] < 0) {
            piece[k] = p;
            stack.push_back(static_cast<size_t>(k));
          }
        }
      }
    }
  }
  return pieces;
}

// Builds a shell of the faces in key order, operand faces first and new ones last. Positions are
// those in the list passed in, so pieces of one source face keep that list's order. The closed
// flag is not set here; OrderFaces copies it for the shells of solids.
TopoDS_Shell ShellOf(std::vector<TopoDS_Shape> faces, const OriginMap& origins) {
  std::vector<std::pair<FaceKey, TopoDS_Shape>> keyed;
  for (size_t i = 0; i < faces.size(); ++i)
    keyed.push_back({KeyOf(faces[i], origins, static_cast<int>(i)), faces[i]});
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  TopoDS_Shell shell;
  BRep_Builder b;
  b.MakeShell(shell);
  for (const auto& k : keyed) b.Add(shell, k.second);
  return shell;
}

// The smallest key among the shape's faces, by which whole solids and shells are ordered.
// Positions restart at 0 in each shape, so two solids made only of new faces both give {kNewRank,
// 0, 0} and keep their order through the stable sort.
FaceKey FirstKey(const TopoDS_Shape& s, const OriginMap& origins) {
  FaceKey best{kNoRank, 0, 0};
  int pos = 0;
  for (TopExp_Explorer e(s, TopAbs_FACE); e.More(); e.Next(), ++pos) {
    FaceKey k = KeyOf(e.Current(), origins, pos);
    if (k < best) best = k;
  }
  return best;
}

// The outward normal of a face at the middle of its parameter box, and the point there.
gp_Vec FaceNormal(const TopoDS_Face& f, gp_Pnt* at = nullptr) {
  // BRepGProp_Face takes the face's orientation into account, which makes the normal point outward
  // on a solid. It is not of unit length, and the middle of the parameter box may fall in a hole
  // or outside the trimmed outline, so the point need not lie on the face.
  BRepGProp_Face gf(f);
  double u0, u1, v0, v1;
  gf.Bounds(u0, u1, v0, v1);
  gp_Pnt q;
  gp_Vec n;
  gf.Normal(0.5 * (u0 + u1), 0.5 * (v0 + v1), q, n);
  if (at) *at = q;
  return n;
}

// A point strictly inside a solid: its centroid when that lies inside, otherwise a point just
// behind the middle of one of its faces.
bool InsidePoint(const TopoDS_Shape& solid, gp_Pnt& p) {
  // The centroid is tried first as the cheapest candidate; it lies outside for shapes such as a
  // ring or a deep U, and then the faces are tried.
  GProp_GProps props;
  BRepGProp::VolumeProperties(solid, props);
  p = props.CentreOfMass();
  BRepClass3d_SolidClassifier cls(solid, p, 1e-9);
  if (cls.State() == TopAbs_IN) return true;
  Bnd_Box box;
  BRepBndLib::Add(solid, box);
  double size = std::sqrt(box.SquareExtent());
  for (TopExp_Explorer e(solid, TopAbs_FACE); e.More(); e.Next()) {
    gp_Pnt q;
    gp_Vec n = FaceNormal(TopoDS::Face(e.Current()), &q);
    if (n.Magnitude() < 1e-300) continue;
    n.Normalize();
    // Steps are fractions of the box diagonal: for a diagonal of 100 they are 0.01, 0.1 and 1. The
    // small ones suit thin walls, the larger ones get clear of the classifier's tolerance. Each
    // candidate is classified before it is accepted, so a face middle that lies in a hole does no
    // harm.
    for (double step : {1e-4, 1e-3, 1e-2}) {
      gp_Pnt c = q.Translated(n * (-step * size));
      BRepClass3d_SolidClassifier inside(solid, c, 1e-9);
      if (inside.State() == TopAbs_IN) {
        p = c;
        return true;
      }
    }
  }
  return false;
}

// A representative point of a shape: inside a solid, at the middle of a face otherwise.
bool PointOf(const TopoDS_Shape& shape, gp_Pnt& p) {
  // Only the first solid, or failing that the first face, speaks for the shape. For a face the
  // point is the centroid of its area, which on a curved face lies off the surface.
  TopExp_Explorer solids(shape, TopAbs_SOLID);
  if (solids.More()) return InsidePoint(solids.Current(), p);
  TopExp_Explorer faces(shape, TopAbs_FACE);
  if (!faces.More()) return false;
  GProp_GProps props;
  BRepGProp::SurfaceProperties(faces.Current(), props);
  p = props.CentreOfMass();
  return true;
}

// Positive on the side the normal points to: with o at the origin and n along +Z, the point (5, 5,
// 3) gives 3.
double SignedDistance(const gp_Pnt& p, const gp_Pnt& o, const gp_Dir& n) {
  return gp_Vec(o, p).Dot(gp_Vec(n));
}

// The extent of a face's vertices and middle point along the plane's normal.
void FaceExtent(const TopoDS_Face& f, const gp_Pnt& o, const gp_Dir& n, double& lo, double& hi) {
  lo = 1e300;
  hi = -1e300;
  for (TopExp_Explorer e(f, TopAbs_VERTEX); e.More(); e.Next()) {
    double d = SignedDistance(BRep_Tool::Pnt(TopoDS::Vertex(e.Current())), o, n);
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  // The centroid is needed because the vertices alone can all lie in the plane while the face does
  // not. A half-cylinder arch of radius 10 standing on the plane has all its vertices at 0 but its
  // centroid at 20/π, about 6.37.
  GProp_GProps props;
  BRepGProp::SurfaceProperties(f, props);
  double d = SignedDistance(props.CentreOfMass(), o, n);
  lo = std::min(lo, d);
  hi = std::max(hi, d);
}

TopoDS_Shape CompoundOf(const std::vector<TopoDS_Shape>& shapes) {
  if (shapes.empty()) return TopoDS_Shape();
  TopoDS_Compound c;
  BRep_Builder b;
  b.MakeCompound(c);
  for (const TopoDS_Shape& s : shapes) b.Add(c, s);
  return c;
}

// A result of solids and free faces from pieces, in our order.
void MakeResult(const std::vector<TopoDS_Shape>& solids, const std::vector<TopoDS_Shape>& faces,
                const OriginMap& origins, Result& out) {
  out.shape = TopoDS_Shape();
  out.origins = origins;
  // No pieces at all leaves a null shape. RunBoolean still reports success then, as for the common
  // part of two bodies that do not meet, while RunShellShellUnion and RunSew turn it into false.
  if (solids.empty() && faces.empty()) return;
  out.shape = OrderFaces(CompoundOf(solids.empty() ? faces : solids), origins);
  // In a mixed result the solids come first and the free faces second, whatever their keys; the
  // keys order only within each half.
  if (!solids.empty() && !faces.empty()) {
    TopoDS_Compound c;
    BRep_Builder b;
    b.MakeCompound(c);
    b.Add(c, out.shape);
    b.Add(c, OrderFaces(CompoundOf(faces), origins));
    out.shape = c;
  }
}

// Appends the solids of a result and the faces that no solid uses. The map ignores orientation, so
// a face counts as used whichever way round the solid holds it. Loose edges and vertices are not
// carried over.
void Split(const TopoDS_Shape& result, std::vector<TopoDS_Shape>& solids,
           std::vector<TopoDS_Shape>& freeFaces) {
  TopTools_IndexedMapOfShape inSolids;
  for (TopExp_Explorer e(result, TopAbs_SOLID); e.More(); e.Next()) {
    solids.push_back(e.Current());
    TopExp::MapShapes(e.Current(), TopAbs_FACE, inSolids);
  }
  for (TopExp_Explorer e(result, TopAbs_FACE); e.More(); e.Next())
    if (!inSolids.Contains(e.Current())) freeFaces.push_back(e.Current());
}

}  // namespace

// Builds new shells and solids round the existing faces. The faces themselves are not copied, so
// the keys in origins still match them afterwards.
TopoDS_Shape OrderFaces(const TopoDS_Shape& shape, const OriginMap& origins) {
  BRep_Builder b;
  std::vector<std::pair<FaceKey, TopoDS_Shape>> pieces;
  TopTools_IndexedMapOfShape inSolids;
  for (TopExp_Explorer e(shape, TopAbs_SOLID); e.More(); e.Next()) {
    TopoDS_Solid solid;
    b.MakeSolid(solid);
    for (TopoDS_Iterator it(e.Current()); it.More(); it.Next()) {
      // Anything directly under a solid that is not a shell, such as an internal edge or vertex,
      // is left out of the rebuilt solid.
      if (it.Value().ShapeType() != TopAbs_SHELL) continue;
      std::vector<TopoDS_Shape> faces;
      for (TopoDS_Iterator f(it.Value()); f.More(); f.Next()) faces.push_back(f.Value());
      TopoDS_Shell shell = ShellOf(faces, origins);
      // A freshly made shell is not flagged closed, and adding faces does not change that, so the
      // flag is taken from the source shell.
      shell.Closed(it.Value().Closed());
      shell.Orientation(it.Value().Orientation());
      b.Add(solid, shell);
    }
    solid.Orientation(e.Current().Orientation());
    TopExp::MapShapes(e.Current(), TopAbs_FACE, inSolids);
    pieces.push_back({FirstKey(solid, origins), solid});
  }
  std::vector<TopoDS_Shape> loose;
  for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next())
    if (!inSolids.Contains(e.Current())) loose.push_back(e.Current());
  // Faces joined through edges become one shell; faces that touch only at a vertex end up in
  // separate shells.
  for (const std::vector<TopoDS_Shape>& group : ConnectedFaces(loose)) {
    TopoDS_Shell shell = ShellOf(group, origins);
    pieces.push_back({FirstKey(shell, origins), shell});
  }
  std::stable_sort(pieces.begin(), pieces.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  // A single piece is returned bare, as a solid or a shell; a compound is made only for several
  // pieces or for none.
  if (pieces.size() == 1) return pieces[0].second;
  TopoDS_Compound c;
  b.MakeCompound(c);
  for (const auto& p : pieces) b.Add(c, p.second);
  return c;
}

bool RunBoolean(BooleanKind kind, const Operand& a, const Operand& b, double fuzzy, Result& out) {
  try {
    TopTools_ListOfShape args, tools;
    args.Append(a.shape);
    tools.Append(b.shape);
    // All three objects are made but only the chosen one is run. They live to the end of the block
    // because CollectOrigins still asks the algorithm for images after Build.
    BRepAlgoAPI_Fuse fuse;
    BRepAlgoAPI_Common common;
    BRepAlgoAPI_Cut cut;
    BRepAlgoAPI_BooleanOperation* op =
        kind == BooleanKind::kFuse     ? static_cast<BRepAlgoAPI_BooleanOperation*>(&fuse)
        : kind == BooleanKind::kCommon ? static_cast<BRepAlgoAPI_BooleanOperation*>(&common)
                                       : static_cast<BRepAlgoAPI_BooleanOperation*>(&cut);
    op->SetArguments(args);
    op->SetTools(tools);
    Configure(*op, fuzzy);
    op->Build();
    if (!Succeeded(*op)) return false;
    OriginMap origins;
    // a goes before b, so a face common to both is sorted among the faces of a and carries b as
    // its other origin.
    CollectOrigins(*op, a, origins);
    CollectOrigins(*op, b, origins);
    std::vector<TopoDS_Shape> solids, faces;
    Split(op->Shape(), solids, faces);
    MakeResult(solids, faces, origins, out);
    return true;
  } catch (const Standard_Failure&) {
    return false;
  }
}

namespace {

// The one fuse of all operands, configured as the Booleans are.
bool FuseAllInto(BRepAlgoAPI_Fuse& fuse, const std::vector<const Operand*>& operands,
                 double fuzzy) {
  // All operands are fused in one run instead of pair by pair: for A, B and C the argument is A
  // and the tools are B and C. Fewer than two operands give the algorithm nothing to combine and
  // count as failure.
  if (operands.size() < 2) return false;
  TopTools_ListOfShape args, tools;
  for (size_t i = 0; i < operands.size(); ++i) (i == 0 ? args : tools).Append(operands[i]->shape);
  fuse.SetArguments(args);
  fuse.SetTools(tools);
  Configure(fuse, fuzzy);
  fuse.Build();
  return Succeeded(fuse);
}

}  // namespace

bool RunFuseAll(const std::vector<const Operand*>& operands, double fuzzy, Result& out) {
  try {
    BRepAlgoAPI_Fuse fuse;
    if (!FuseAllInto(fuse, operands, fuzzy)) return false;
    OriginMap origins;
    for (const Operand* op : operands) CollectOrigins(fuse, *op, origins);
    std::vector<TopoDS_Shape> solids, faces;
    Split(fuse.Shape(), solids, faces);
    MakeResult(solids, faces, origins, out);
    return true;
  } catch (const Standard_Failure&) {
    return false;
  }
}

// Counts the distinct faces of the fused shape, a face shared by two solids once, without
// collecting origins or ordering anything. The result is -1 on failure, so 0 means a fuse that ran
// and has no faces.
int RunFuseOnly(const std::vector<const Operand*>& operands, double fuzzy) {
  try {
    BRepAlgoAPI_Fuse fuse;
    if (!FuseAllInto(fuse, operands, fuzzy)) return -1;
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(fuse.Shape(), TopAbs_FACE, faces);
    return faces.Extent();
  } catch (const Standard_Failure&) {
    return -1;
  }
}

bool RunPlaneSplit(const Operand& body, const gp_Pnt& origin, const gp_Dir& normal, double fuzzy,
                   int positiveMode, int negativeMode, Result& positive, Result& negative) {
  try {
    Bnd_Box box;
    BRepBndLib::Add(body.shape, box);
    if (box.IsVoid()) return false;
    double xmin, ymin, zmin, xmax, ymax, zmax;
    box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    gp_Pnt centre(0.5 * (xmin + xmax), 0.5 * (ymin + ymax), 0.5 * (zmin + zmax));
    // Half the side of the square tool. A box diagonal of 50 gives 501; the added 1 keeps the
    // square from shrinking to nothing for a tiny body.
    double size = 10 * std::sqrt(box.SquareExtent()) + 1.0;
    // The tool: the plane's square about the box centre's projection, ten times the body's size.
    gp_Pnt foot = centre.Translated(gp_Vec(normal) * (-SignedDistance(centre, origin, normal)));
    // Centring on the foot instead of the given origin keeps the square over the body even when
    // the origin is far away. For a box centre (0, 0, 10), an origin (1000, 0, 4) and a normal
    // along +Z, the distance is 6 and the foot is (0, 0, 4).
    gp_Pln pln(foot, normal);
    TopoDS_Face tool = BRepBuilderAPI_MakeFace(pln, -size, size, -size, size).Face();
    BRepAlgoAPI_Splitter splitter;
    if (!SplitBy(splitter, body.shape, tool, fuzzy)) return false;
    OriginMap origins;
    // Only the body is collected. Section faces that come from the tool alone have no origin and
    // therefore sort last, as new faces.
    CollectOrigins(splitter, body, origins);
    std::vector<TopoDS_Shape> solids, faces;
    Split(splitter.Shape(), solids, faces);
    std::vector<TopoDS_Shape> posSolids, negSolids, posFaces, negFaces;
    // Each piece lies on one side of the plane, and so does its centroid, however thin the
    // piece (a point inside it may not be found when it is thinner than the tolerances).
    for (const TopoDS_Shape& s : solids) {
      GProp_GProps props;
      BRepGProp::VolumeProperties(s, props);
      double d = SignedDistance(props.CentreOfMass(), origin, normal);
      // With zero volume or a centroid that is not finite, the vertices decide. The sum lo + hi is
      // twice the middle of their extent, and only its sign counts: vertices from -0.2 to 0 give
      // -0.2, the negative side. The negated comparison also catches a mass that is NaN.
      if (!(std::fabs(props.Mass()) > 0) || !std::isfinite(d)) {
        double lo = 1e300, hi = -1e300;
        for (TopExp_Explorer e(s, TopAbs_VERTEX); e.More(); e.Next()) {
          double dv = SignedDistance(BRep_Tool::Pnt(TopoDS::Vertex(e.Current())), origin, normal);
          lo = std::min(lo, dv);
          hi = std::max(hi, dv);
        }
        d = lo + hi;
      }
      (d >= 0 ? posSolids : negSolids).push_back(s);
    }
    // The floor keeps the in-plane test below usable when fuzzy is 0, as computed distances are
    // seldom exactly zero.
    double tol = std::max(fuzzy, 1e-9);
    for (const TopoDS_Shape& f : faces) {
      double lo, hi;
      FaceExtent(TopoDS::Face(f), origin, normal, lo, hi);
      if (lo >= -tol && hi <= tol) {
        // In the plane: the modes decide.
        bool along = FaceNormal(TopoDS::Face(f)).Dot(gp_Vec(normal)) > 0;
        // Mode 1 takes faces whose normal runs along the plane's, mode 2 those facing against it,
        // and any other value takes none. With modes 1 and 2 each such face goes to exactly one
        // side; with equal modes it goes to both or to neither.
        int want = along ? 1 : 2;
        if (positiveMode == want) posFaces.push_back(f);
        if (negativeMode == want) negFaces.push_back(f);
        continue;
      }
      (lo + hi >= 0 ? posFaces : negFaces).push_back(f);
    }
    // Both results get the whole origin map, so each map also names pieces that lie in the other
    // result.
    MakeResult(posSolids, posFaces, origins, positive);
    MakeResult(negSolids, negFaces, origins, negative);
    return true;
  } catch (const Standard_Failure&) {
    return false;
  }
}

// Returns 1 when the shape lies on the side the shell's normals point to, -1 when it lies behind,
// and 0 when this cannot be told: no representative point, a failed distance, or a point on the
// shell itself. Only one point is tested, so the shape must not cross the shell.
int SideOfShell(const TopoDS_Shape& shell, const TopoDS_Shape& shape) {
  try {
    gp_Pnt p;
    if (!PointOf(shape, p)) return 0;
    TopoDS_Vertex v = BRepBuilderAPI_MakeVertex(p).Vertex();
    BRepExtrema_DistShapeShape dist(v, shell);
    if (!dist.IsDone() || dist.NbSolution() < 1) return 0;
    gp_Pnt q = dist.PointOnShape2(1);
    gp_Vec w(q, p);
    if (w.Magnitude() < 1e-12) return 0;
    TopoDS_Shape support = dist.SupportOnShape2(1);
    gp_Vec n;
    if (dist.SupportTypeShape2(1) == BRepExtrema_IsInFace) {
      double u, vv;
      dist.ParOnFaceS2(1, u, vv);
      BRepGProp_Face gf(TopoDS::Face(support));
      gp_Pnt s;
      gf.Normal(u, vv, s, n);
    } else {
      // On an edge or a vertex: the average normal of the shell faces there.
      TopTools_IndexedDataMapOfShapeListOfShape anc;
      // One face alone can mislead at a sharp edge. With normals (0, 1) and (0.6, -0.8) in
      // cross-section and w = (1.2, -0.6), the products are -0.6 and 1.2; their sum, 0.6, puts the
      // point in front. Each normal is made unit length first so that large faces do not outweigh
      // small ones, and the sum is not divided, since only the sign is used.
      TopAbs_ShapeEnum kind = support.ShapeType();
      TopExp::MapShapesAndAncestors(shell, kind, TopAbs_FACE, anc);
      const TopTools_ListOfShape* fs = anc.Seek(support);
      if (!fs) return 0;
      for (TopTools_ListOfShape::Iterator it(*fs); it.More(); it.Next())
        n += FaceNormal(TopoDS::Face(it.Value())).Normalized();
    }
    double s = w.Dot(n);
    return s > 0 ? 1 : (s < 0 ? -1 : 0);
  } catch (const Standard_Failure&) {
    return 0;
  }
}

// cut tells whether the shell really divided the body. A run that worked but divided nothing
// returns true with cut false and both results empty, so callers must look at cut before using
// them.
bool RunShellSplit(const Operand& shell, const Operand& body, double fuzzy, Result& normalSide,
                   Result& otherSide, bool& cut) {
  cut = false;
  try {
    BRepAlgoAPI_Splitter splitter;
    if (!SplitBy(splitter, body.shape, shell.shape, fuzzy)) return false;
    OriginMap origins;
    CollectOrigins(splitter, body, origins);
    // The images of the shell's faces, with the orientation each has in the shell.
    NCollection_DataMap<TopoDS_Shape, TopAbs_Orientation, TopTools_ShapeMapHasher> shellFaces;
    for (size_t i = 0; i < shell.faces.size(); ++i) {
      const TopoDS_Shape& f = shell.faces[i];
      if (f.IsNull()) continue;
      const TopTools_ListOfShape& images = splitter.Modified(f);
      ShapeOrigin origin{shell.number, static_cast<int>(i)};
      if (images.IsEmpty()) {
        shellFaces.Bind(f, f.Orientation());
        // An image already bound came from the body and keeps that origin; the shell claims only
        // what is left.
        if (!origins.IsBound(f)) origins.Bind(f, origin);
      }
      for (TopTools_ListOfShape::Iterator it(images); it.More(); it.Next()) {
        shellFaces.Bind(it.Value(), f.Orientation());
        if (!origins.IsBound(it.Value())) origins.Bind(it.Value(), origin);
      }
    }
    for (size_t i = 0; i < shell.edges.size(); ++i) {
      const TopoDS_Shape& e = shell.edges[i];
      if (e.IsNull()) continue;
      for (TopTools_ListOfShape::Iterator it(splitter.Modified(e)); it.More(); it.Next())
        if (!origins.IsBound(it.Value()))
          origins.Bind(it.Value(), {shell.number, static_cast<int>(i)});
    }
    std::vector<TopoDS_Shape> solids, faces;
    Split(splitter.Shape(), solids, faces);
    std::vector<TopoDS_Shape> front, back;
    for (const TopoDS_Shape& s : solids) {
      int side = 0;
      // The first face that stems from the shell settles the side. If the shell holds it forward,
      // the solid that also uses it forward has its outward normal along the shell's and gets -1,
      // and the neighbour using it reversed gets 1.
      for (TopExp_Explorer e(s, TopAbs_FACE); e.More() && side == 0; e.Next()) {
        const TopAbs_Orientation* o = shellFaces.Seek(e.Current());
        if (!o) continue;
        cut = true;
        // The solid's outward normal along the shell's: the solid lies behind the shell.
        side = e.Current().Orientation() == *o ? -1 : 1;
      }
      // A solid that has no face of the shell, such as a separate lump of the body, is placed by
      // its nearest point on the shell. An undecided 0 goes to the back.
      if (side == 0) side = SideOfShell(shell.shape, s);
      (side > 0 ? front : back).push_back(s);
    }
    // A shell that ends inside the body may leave its faces in the one remaining solid, which sets
    // cut above although nothing was separated.
    if (solids.size() < 2) cut = false;
    if (!cut) {
      normalSide = Result();
      otherSide = Result();
      return true;
    }
    MakeResult(front, {}, origins, normalSide);
    MakeResult(back, {}, origins, otherSide);
    return true;
  } catch (const Standard_Failure&) {
    return false;
  }
}

// Cuts both shells along each other and keeps the pieces that do not lie behind the other shell.
// The general fuse is used because it keeps the pieces of all arguments, leaving the choice to the
// loop below.
bool RunShellShellUnion(const Operand& a, const Operand& b, double fuzzy, Result& out) {
  try {
    BRepAlgoAPI_BuilderAlgo gf;
    TopTools_ListOfShape args;
    args.Append(a.shape);
    args.Append(b.shape);
    gf.SetArguments(args);
    Configure(gf, fuzzy);
    gf.Build();
    if (!Succeeded(gf)) return false;
    OriginMap origins;
    CollectOrigins(gf, a, origins);
    CollectOrigins(gf, b, origins);
    bool met = false;
    // A face with images shows that the shells met. If none has any, the side test is skipped and
    // both shells are kept whole, since shells that are apart have nothing to trim.
    for (const Operand* op : {&a, &b})
      for (const TopoDS_Shape& f : op->faces)
        if (!f.IsNull() && !gf.Modified(f).IsEmpty()) met = true;
    std::vector<TopoDS_Shape> kept;
    for (TopExp_Explorer e(gf.Shape(), TopAbs_FACE); e.More(); e.Next()) {
      const ShapeOrigin* o = origins.Seek(e.Current());
      if (met && o) {
        // Each piece is tested against the shell it did not come from. A piece common to both lies
        // on the other shell, gives 0 and stays; only a clear -1 drops it.
        const TopoDS_Shape& other = o->operand == a.number ? b.shape : a.shape;
        if (SideOfShell(other, e.Current()) < 0) continue;
      }
      kept.push_back(e.Current());
    }
    MakeResult({}, kept, origins, out);
    return !out.shape.IsNull();
  } catch (const Standard_Failure&) {
    return false;
  }
}

bool RunSew(const Operand& body, const Operand& shell, double tol, Result& out, int& sewn) {
  sewn = 0;
  try {
    BRepBuilderAPI_Sewing sew(tol);
    sew.Add(body.shape);
    for (const TopoDS_Shape& f : shell.faces)
      if (!f.IsNull()) sew.Add(f);
    sew.Perform();
    // Set before the result is checked, so the count can be read even when the function returns
    // false later.
    sewn = sew.NbContigousEdges();
    TopoDS_Shape sewed = sew.SewedShape();
    if (sewed.IsNull()) return false;
    OriginMap origins;
    for (const Operand* op : {&body, &shell}) {
      for (size_t i = 0; i < op->faces.size(); ++i) {
        const TopoDS_Shape& f = op->faces[i];
        if (f.IsNull()) continue;
        // The body is handled first and a bound image is skipped, so an edge sewn together from
        // both operands keeps only the body's origin. Unlike CollectOrigins, no second origin is
        // noted.
        TopoDS_Shape m = sew.IsModified(f) ? sew.Modified(f) : f;
        if (!origins.IsBound(m)) origins.Bind(m, {op->number, static_cast<int>(i)});
      }
      for (size_t i = 0; i < op->edges.size(); ++i) {
        const TopoDS_Shape& e = op->edges[i];
        if (e.IsNull()) continue;
        // Edges were not added to the sewing themselves, only as parts of faces, hence the
        // sub-shape queries here in place of IsModified and Modified.
        TopoDS_Shape m = sew.IsModifiedSubShape(e) ? sew.ModifiedSubShape(e) : e;
        if (!origins.IsBound(m)) origins.Bind(m, {op->number, static_cast<int>(i)});
      }
    }
    // A closed shell becomes a solid, oriented outward.
    std::vector<TopoDS_Shape> solids, faces;
    for (TopExp_Explorer e(sewed, TopAbs_SHELL); e.More(); e.Next()) {
      TopoDS_Shell sh = TopoDS::Shell(e.Current());
      if (BRep_Tool::IsClosed(sh)) {
        // Serves only as a test that a solid can be made; the solid kept is the one from
        // ShapeFix_Solid, which turns the shell so that the material is inside. If either step
        // fails, the shell's faces go on as free faces.
        BRepBuilderAPI_MakeSolid mk(sh);
        if (mk.IsDone()) {
          ShapeFix_Solid fix;
          TopoDS_Solid solid = fix.SolidFromShell(sh);
          if (!solid.IsNull()) {
            solids.push_back(solid);
            continue;
          }
        }
      }
      for (TopExp_Explorer f(sh, TopAbs_FACE); f.More(); f.Next()) faces.push_back(f.Current());
    }
    TopTools_IndexedMapOfShape inShells;
    TopExp::MapShapes(sewed, TopAbs_SHELL, inShells);
    // The third argument makes the explorer pass over shells, so only faces outside them are met
    // and none is added twice.
    for (TopExp_Explorer f(sewed, TopAbs_FACE, TopAbs_SHELL); f.More(); f.Next())
      faces.push_back(f.Current());
    MakeResult(solids, faces, origins, out);
    return !out.shape.IsNull();
  } catch (const Standard_Failure&) {
    return false;
  }
}

}  // namespace ormo::occt
