#include "occt/body_bridge.h"

#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BSplCLib.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <numeric>

#include "occt/curve2d_convert.h"
#include "occt/curve3d_convert.h"
#include "occt/edge_copies.h"
#include "occt/surface_convert.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/tolerance.h"

namespace ormo::occt {
namespace {

using V3 = CVec3<double>;

// Ours to OCCT and back for the space geometry, in one place.
struct CurveConv {
  Handle(Geom_Curve) curve;
  double first = 0;
  double last = 0;
  bool approximate = false;
};
CurveConv Convert(const CCurve3d& c) {
  Curve3dToOcc r = ToOcc(c);
  return {r.curve, r.first, r.last, r.fitTolerance > 0};
}
struct SurfaceConv {
  Handle(Geom_Surface) surface;
  SurfaceParamMap map;
  bool approximate = false;
};
SurfaceConv Convert(const CSurface& s) {
  SurfaceToOcc r = ToOcc(s);
  return {r.surface, r.map, r.fitTolerance > 0};
}

gp_Pnt Pnt(const V3& p) { return gp_Pnt(p.x, p.y, p.z); }

// Our surface of an OCCT surface over a parameter box, with the map from our (u, v) to that
// surface's: the map of our surface's own conversion, checked against the given surface at a
// few parameters (the conversions keep the frame they are given, so they agree).
CSurface* SurfaceFromOcc(const Handle(Geom_Surface) & s, double u0, double u1, double v0, double v1,
                         SurfaceParamMap& map) {
  CSurface* ours = FromOcc(s, u0, u1, v0, v1);
  if (!ours) return nullptr;
  SurfaceToOcc back = ToOcc(*ours);
  bool agree = !back.IsNull() && back.map.Det() != 0;
  if (agree) {
    map = back.map;
    SurfaceParamMap inverse = map.Inverse();
    double size = 1;
    for (double a : {0.25, 0.5, 0.75})
      for (double b : {0.3, 0.6}) {
        double uo = u0 + a * (u1 - u0), vo = v0 + b * (v1 - v0), u, v;
        inverse.ToOcc(uo, vo, u, v);
        gp_Pnt p = s->Value(uo, vo);
        V3 q = ours->GetPoint(u, v);
        size = std::max({size, std::fabs(p.X()), std::fabs(p.Y()), std::fabs(p.Z())});
        if ((V3(p.X(), p.Y(), p.Z()) - q).Length() > 1e-9 * size + g_DistEpsilon) agree = false;
      }
  }
  if (!agree) {
    ours->Free();
    return nullptr;
  }
  return ours;
}

// Union-find over the 2E edge ends.
struct Ends {
  std::vector<int> parent;
  explicit Ends(int edges) : parent(2 * edges) { std::iota(parent.begin(), parent.end(), 0); }
  int Find(int x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  }
  void Join(int a, int b) {
    a = Find(a);
    b = Find(b);
    if (a != b) parent[std::max(a, b)] = std::min(a, b);
  }
};
int EndId(int edge, bool atEnd) { return 2 * edge + (atEnd ? 1 : 0); }

// The pcurve carried into OCCT's (u, v), running along its edge (reversed first when the coedge
// runs against it), over the parameter range [first, last] when the pcurve of a seam must share
// the range of its partner.
struct PCurve {
  Handle(Geom2d_Curve) curve;
  double first = 0;
  double last = 0;
};

PCurve ConvertPCurve(const CCoedgeEx& coedge, const SurfaceParamMap& map) {
  CRefPtr<CCurve2d> c(coedge.Curve()->Clone());
  if (!coedge.GetEdgeSameDir()) c->Reverse();
  Curve2dToOcc r = MapPCurveToOcc(*c, map);
  return {r.curve, r.first, r.last};
}

// p re-parameterised onto [first, last]: an exact line where the lengths agree, else a
// B-spline with its knots mapped linearly.
PCurve Reparameterise(const PCurve& p, double first, double last) {
  if (std::fabs((p.last - p.first) - (last - first)) <= 1e-12 * (1 + std::fabs(last - first))) {
    if (auto line = Handle(Geom2d_Line)::DownCast(p.curve)) {
      gp_Pnt2d start = line->Value(p.first);
      gp_Dir2d dir = line->Direction();
      gp_Pnt2d origin(start.X() - first * dir.X(), start.Y() - first * dir.Y());
      return {new Geom2d_Line(origin, dir), first, last};
    }
  }
  Handle(Geom2d_TrimmedCurve) trimmed = new Geom2d_TrimmedCurve(p.curve, p.first, p.last);
  Handle(Geom2d_BSplineCurve) b = Geom2dConvert::CurveToBSplineCurve(trimmed);
  TColStd_Array1OfReal knots(1, b->NbKnots());
  b->Knots(knots);
  BSplCLib::Reparametrize(first, last, knots);
  b->SetKnots(knots);
  return {b, first, last};
}

// A bounded (non-periodic B-spline) pcurve whose range differs from its edge's is
// re-parameterised onto the edge's range exactly. Left to SameParameter, a range that differs
// by less than the range tolerance of OCCT's SameRange (a few 1e-7 between two fits of one
// section curve) is only relabelled, not re-parameterised: the edge's range on the face then
// reaches past the pcurve's end knots, which the analyzer rejects as an invalid range. Lines,
// circles and ellipses are unbounded or periodic, so their ranges are left to SameParameter.
PCurve OntoEdgeRange(const PCurve& p, double first, double last) {
  auto b = Handle(Geom2d_BSplineCurve)::DownCast(p.curve);
  if (b.IsNull() || b->IsPeriodic()) return p;
  if (p.first == first && p.last == last) return p;
  return Reparameterise(p, first, last);
}

// Faces connected through the edges with two faces, grouped; each group in face order.
std::vector<std::vector<int>> ConnectedFaces(const CBrepBody& body) {
  int nf = body.FaceCount();
  std::vector<int> parent(nf);
  std::iota(parent.begin(), parent.end(), 0);
  auto find = [&](int x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  };
  std::vector<int> firstFace(body.EdgeCount(), -1);
  for (int f = 0; f < nf; ++f) {
    const CFace* face = body.GetFace(f);
    for (int l = 0; l < face->LoopCount(); ++l)
      for (int k = 0; k < face->GetLoop(l)->CoedgeCount(); ++k) {
        int e = face->GetCoedgeEx(l, k)->GetEdgeIndex();
        if (e < 0 || e >= body.EdgeCount()) continue;
        if (firstFace[e] < 0) {
          firstFace[e] = f;
        } else {
          int a = find(firstFace[e]), b = find(f);
          if (a != b) parent[std::max(a, b)] = std::min(a, b);
        }
      }
  }
  std::map<int, int> groupOf;
  std::vector<std::vector<int>> groups;
  for (int f = 0; f < nf; ++f) {
    int r = find(f);
    auto it = groupOf.find(r);
    if (it == groupOf.end()) {
      it = groupOf.emplace(r, static_cast<int>(groups.size())).first;
      groups.emplace_back();
    }
    groups[it->second].push_back(f);
  }
  return groups;
}

double PCurveLength(const CCurve2d& c) { return c.Length(); }

}  // namespace

namespace {

// The stages of ToShape, on one body: who uses each edge, the vertices at the loops' joints,
// the edges, the faces, then the shells, solids and compound.
struct ShapeOfBody {
  const CBrepBody& body;
  double tol;
  BRep_Builder B;
  BodyShape out;
  std::vector<int> users;           // coedges naming each edge
  std::vector<bool> hasLongPCurve;  // some pcurve of the edge has length
  Ends ends;
  std::map<int, TopoDS_Vertex> vertexOf;  // by the root of the edge ends that meet there
  std::vector<CurveConv> curves;
  std::vector<bool> degenerate;

  explicit ShapeOfBody(const CBrepBody& b)
      : body(b),
        tol(std::max(b.DistEpsilon(), Precision::Confusion())),
        users(b.EdgeCount(), 0),
        hasLongPCurve(b.EdgeCount(), false),
        ends(b.EdgeCount()),
        curves(b.EdgeCount()),
        degenerate(b.EdgeCount(), false) {
    out.faces.resize(b.FaceCount());
    out.edges.resize(b.EdgeCount());
  }

  bool ZeroLength(int e) const { return !(body.GetEdge(e)->Curve()->Length() > tol); }
  void CountUses();
  void MakeVertices();
  bool MakeEdges();
  bool MakeFace(int f);
  void MakeLumps();
};

void ShapeOfBody::CountUses() {
  const int ne = body.EdgeCount();
  for (int f = 0; f < body.FaceCount(); ++f) {
    const CFace* face = body.GetFace(f);
    for (int l = 0; l < face->LoopCount(); ++l)
      for (int k = 0; k < face->GetLoop(l)->CoedgeCount(); ++k) {
        const CCoedgeEx* c = face->GetCoedgeEx(l, k);
        int e = c->GetEdgeIndex();
        if (e < 0 || e >= ne || !c->Curve()) continue;
        ++users[e];
        if (PCurveLength(*c->Curve()) > 1e-12) hasLongPCurve[e] = true;
      }
  }
}

// Vertices: edge ends joined at the joints of the loops, each at the mean of its ends with a
// tolerance that covers their spread.
void ShapeOfBody::MakeVertices() {
  const int ne = body.EdgeCount();
  for (int f = 0; f < body.FaceCount(); ++f) {
    const CFace* face = body.GetFace(f);
    for (int l = 0; l < face->LoopCount(); ++l) {
      const CLoopEx* loop = face->GetLoopEx(l);
      int n = loop->CoedgeCount();
      for (int k = 0; k < n; ++k) {
        const CCoedgeEx* a = loop->GetCoedgeEx(k);
        const CCoedgeEx* b = loop->GetCoedgeEx((k + 1) % n);
        int ea = a->GetEdgeIndex(), eb = b->GetEdgeIndex();
        if (ea < 0 || ea >= ne || eb < 0 || eb >= ne) continue;
        ends.Join(EndId(ea, a->GetEdgeSameDir()), EndId(eb, !b->GetEdgeSameDir()));
      }
    }
  }
  for (int e = 0; e < ne; ++e)
    if (body.GetEdge(e)->Curve() && ZeroLength(e)) ends.Join(EndId(e, false), EndId(e, true));
  std::map<int, std::vector<V3>> points;
  for (int e = 0; e < ne; ++e) {
    const CCurve3d* c = body.GetEdge(e)->Curve();
    if (!c || users[e] == 0) continue;
    points[ends.Find(EndId(e, false))].push_back(c->StartPoint());
    points[ends.Find(EndId(e, true))].push_back(c->EndPoint());
  }
  for (auto& [root, pts] : points) {
    V3 mean;
    for (const V3& p : pts) mean += p;
    mean = mean / static_cast<double>(pts.size());
    double spread = 0;
    for (const V3& p : pts) spread = std::max(spread, (p - mean).Length());
    TopoDS_Vertex v;
    B.MakeVertex(v, Pnt(mean), std::max(tol, spread * 1.01));
    vertexOf[root] = v;
  }
}

// The used edges with their curves and vertices; false when a used edge has no curve.
bool ShapeOfBody::MakeEdges() {
  for (int e = 0; e < body.EdgeCount(); ++e) {
    const CEdge* edge = body.GetEdge(e);
    if (users[e] == 0) continue;
    // A used edge without its curve leaves a face open.
    if (!edge->Curve()) return false;
    TopoDS_Vertex vs = vertexOf[ends.Find(EndId(e, false))];
    TopoDS_Vertex ve = vertexOf[ends.Find(EndId(e, true))];
    TopoDS_Edge E;
    if (ZeroLength(e)) {
      if (!hasLongPCurve[e]) continue;
      degenerate[e] = true;
      B.MakeEdge(E);
      B.Degenerated(E, Standard_True);
    } else {
      curves[e] = Convert(*edge->Curve());
      if (curves[e].curve.IsNull()) return false;
      out.approximate = out.approximate || curves[e].approximate;
      B.MakeEdge(E, curves[e].curve, tol);
      B.Range(E, curves[e].first, curves[e].last);
    }
    B.Add(E, vs.Oriented(TopAbs_FORWARD));
    B.Add(E, ve.Oriented(TopAbs_REVERSED));
    if (!degenerate[e]) {
      // The orientation tells which end a parameter belongs to (both, on a closed edge).
      B.UpdateVertex(TopoDS::Vertex(vs.Oriented(TopAbs_FORWARD)), curves[e].first, E,
                     BRep_Tool::Tolerance(vs));
      B.UpdateVertex(TopoDS::Vertex(ve.Oriented(TopAbs_REVERSED)), curves[e].last, E,
                     BRep_Tool::Tolerance(ve));
    }
    out.edges[e] = E;
  }
  return true;
}

// Face f on its converted surface, with one wire per loop and one pcurve per coedge (two on a
// seam); false when its surface or a pcurve cannot be converted.
bool ShapeOfBody::MakeFace(int f) {
  const int ne = body.EdgeCount();
  const CFace* face = body.GetFace(f);
  if (!face->Surface()) return false;
  SurfaceConv s = Convert(*face->Surface());
  if (s.surface.IsNull()) return false;
  out.approximate = out.approximate || s.approximate;
  bool flips = s.map.Det() < 0;
  TopoDS_Face F;
  B.MakeFace(F, s.surface, tol);
  // The pcurves of each edge on this face, FORWARD use first.
  std::map<int, std::vector<std::pair<bool, PCurve>>> onFace;
  std::vector<TopoDS_Wire> wires;
  for (int l = 0; l < face->LoopCount(); ++l) {
    const CLoopEx* loop = face->GetLoopEx(l);
    TopoDS_Wire W;
    B.MakeWire(W);
    int added = 0;
    for (int k = 0; k < loop->CoedgeCount(); ++k) {
      const CCoedgeEx* c = loop->GetCoedgeEx(k);
      // A coedge without a pcurve leaves its face without a boundary there.
      if (!c->Curve()) return false;
      int e = c->GetEdgeIndex();
      if (e < 0 || e >= ne || out.edges[e].IsNull()) continue;
      if (degenerate[e] && !(PCurveLength(*c->Curve()) > 1e-12)) continue;
      PCurve p = ConvertPCurve(*c, s.map);
      if (p.curve.IsNull()) return false;
      onFace[e].push_back({c->GetEdgeSameDir(), p});
      B.Add(W, out.edges[e].Oriented(c->GetEdgeSameDir() ? TopAbs_FORWARD : TopAbs_REVERSED));
      ++added;
    }
    if (added == 0) continue;
    W.Closed(Standard_True);
    wires.push_back(W);
  }
  for (auto& [e, uses] : onFace) {
    const TopoDS_Edge& E = out.edges[e];
    if (uses.size() == 2 && uses[0].first != uses[1].first) {
      // A seam: one pcurve per orientation, sharing one range.
      const PCurve& fw = uses[0].first ? uses[0].second : uses[1].second;
      PCurve rv =
          Reparameterise(uses[0].first ? uses[1].second : uses[0].second, fw.first, fw.last);
      B.UpdateEdge(E, fw.curve, rv.curve, F, tol);
      B.Range(E, F, fw.first, fw.last);
    } else {
      PCurve p = uses[0].second;
      if (!degenerate[e]) p = OntoEdgeRange(p, curves[e].first, curves[e].last);
      B.UpdateEdge(E, p.curve, F, tol);
      // A degenerated edge has no curve of its own: its range is its pcurve's.
      if (degenerate[e])
        B.Range(E, p.first, p.last);
      else
        B.Range(E, F, p.first, p.last);
    }
    B.SameRange(E, Standard_False);
    B.SameParameter(E, Standard_False);
  }
  for (TopoDS_Wire& W : wires) B.Add(F, flips ? TopoDS::Wire(W.Reversed()) : W);
  F.Orientation(TopAbs_FORWARD);
  if (!face->GetSameDir()) F.Reverse();
  if (flips) F.Reverse();
  out.faces[f] = F;
  return true;
}

// Shells of the faces connected through edges; a closed one of a body that is not flagged a
// shell becomes a solid; several lumps a compound.
void ShapeOfBody::MakeLumps() {
  std::vector<TopoDS_Shape> lumps;
  for (const auto& group : ConnectedFaces(body)) {
    TopoDS_Shell shell;
    B.MakeShell(shell);
    for (int f : group) B.Add(shell, out.faces[f]);
    bool closed = BRep_Tool::IsClosed(shell);
    shell.Closed(closed);
    if (closed && !body.IsShell()) {
      TopoDS_Solid solid;
      B.MakeSolid(solid);
      B.Add(solid, shell);
      lumps.push_back(solid);
    } else {
      lumps.push_back(shell);
    }
  }
  if (lumps.size() == 1) {
    out.shape = lumps[0];
  } else {
    TopoDS_Compound compound;
    B.MakeCompound(compound);
    for (const auto& s : lumps) B.Add(compound, s);
    out.shape = compound;
  }
}

}  // namespace

BodyShape ToShape(const CBrepBody& body) {
  try {
    ShapeOfBody s(body);
    s.CountUses();
    s.MakeVertices();
    if (!s.MakeEdges()) return BodyShape();
    for (int f = 0; f < body.FaceCount(); ++f)
      if (!s.MakeFace(f)) return BodyShape();
    for (const TopoDS_Edge& e : s.out.edges)
      if (!e.IsNull()) BRepLib::SameParameter(e, s.tol);
    s.MakeLumps();
    BRepLib::UpdateTolerances(s.out.shape);
    return s.out;
  } catch (const Standard_Failure&) {
    return BodyShape();
  }
}

BodyShape ToShape(const CBody& body) {
  if (auto brep = dynamic_cast<const CBrepBody*>(&body)) return ToShape(*brep);
  CBrepBody* brep = body.CreateBrepBody(false);
  if (!brep) return BodyShape();
  BodyShape out = ToShape(*brep);
  brep->Free();
  return out;
}

ShapeSources SourcesOf(const CBrepBody& body, const BodyShape& converted) {
  ShapeSources s;
  s.operands.push_back(&body);
  auto faces = std::make_shared<TopTools_IndexedMapOfShape>();
  auto edges = std::make_shared<TopTools_IndexedMapOfShape>();
  std::vector<int> faceIndex, edgeIndex;
  for (size_t f = 0; f < converted.faces.size(); ++f)
    if (!converted.faces[f].IsNull() &&
        faces->Add(converted.faces[f]) > static_cast<int>(faceIndex.size()))
      faceIndex.push_back(static_cast<int>(f));
  for (size_t e = 0; e < converted.edges.size(); ++e)
    if (!converted.edges[e].IsNull() &&
        edges->Add(converted.edges[e]) > static_cast<int>(edgeIndex.size()))
      edgeIndex.push_back(static_cast<int>(e));
  s.find = [faces, edges, faceIndex, edgeIndex](const TopoDS_Shape& sub, int& operand, int& index) {
    operand = 0;
    int i = 0;
    if (sub.ShapeType() == TopAbs_FACE && (i = faces->FindIndex(sub)) > 0) {
      index = faceIndex[i - 1];
      return true;
    }
    if (sub.ShapeType() == TopAbs_EDGE && (i = edges->FindIndex(sub)) > 0) {
      index = edgeIndex[i - 1];
      return true;
    }
    operand = index = -1;
    return false;
  };
  return s;
}

namespace {

// The operand a face comes from (-1 when it is new): the one its edges prefer.
int PreferredOperand(const ShapeSources& sources, const TopoDS_Shape& face) {
  int op = -1, idx = -1;
  return sources.find(face, op, idx) ? op : -1;
}

// The wires of a face, the outer one first.
std::vector<TopoDS_Wire> WiresOf(const TopoDS_Face& Ff) {
  TopoDS_Wire outer = BRepTools::OuterWire(Ff);
  std::vector<TopoDS_Wire> wires;
  if (!outer.IsNull()) wires.push_back(outer);
  for (TopExp_Explorer wx(Ff, TopAbs_WIRE); wx.More(); wx.Next())
    if (!wx.Current().IsSame(outer)) wires.push_back(TopoDS::Wire(wx.Current()));
  return wires;
}

// The stages of FromShape: the faces lump by lump, the edges (keyed by the shape's edge and its
// copy) in our order, the faces with their loops, the edges' sides, then sources and
// properties.
struct BodyOfShape {
  using EdgeKey = std::pair<int, int>;  // (index in edgeMap, copy)

  const ShapeSources* sources;
  CBrepBody* body;
  ShapeBody& out;
  std::vector<TopoDS_Face> faces;
  std::vector<int> lumps;        // of each face
  std::vector<bool> solidLumps;  // lump is a closed solid
  bool allClosedSolids = true;
  std::unique_ptr<EdgeCopies> copies;
  TopTools_IndexedMapOfShape edgeMap;
  std::map<EdgeKey, int> edgeIndex;
  std::vector<std::pair<EdgeKey, TopoDS_Edge>> firstUse;  // keys in order of first use
  std::vector<int> firstFace;                             // the face of each first use
  std::vector<int> lastOperand;    // of each first use: the highest source of its faces
  std::vector<int> edgeFirstFace;  // by our edge index

  BodyOfShape(const ShapeSources* s, CBrepBody* b, ShapeBody& o) : sources(s), body(b), out(o) {}

  EdgeKey KeyOf(int face, const TopoDS_Shape& edge) {
    return EdgeKey(edgeMap.Add(edge), copies->CopyOf(face, edge));
  }
  void CollectFaces(const TopoDS_Shape& shape);
  void CollectEdges();
  std::vector<size_t> EdgeOrder() const;
  void AddEdges(const std::vector<size_t>& order);
  void AddFaces();
  void SetSides();
  void CopySources();
};

// Faces lump by lump: solids, then shells outside solids, then faces outside shells. Each solid
// is a lump of its own; the free shells and faces make one more.
void BodyOfShape::CollectFaces(const TopoDS_Shape& shape) {
  TopTools_IndexedMapOfShape faceMap;
  auto addFace = [&](const TopoDS_Shape& f, int lump) {
    if (faceMap.Add(f) <= static_cast<int>(faces.size())) return;
    faces.push_back(TopoDS::Face(f));
    lumps.push_back(lump);
  };
  for (TopExp_Explorer x(shape, TopAbs_SOLID); x.More(); x.Next()) {
    bool closed = true;
    for (TopExp_Explorer sh(x.Current(), TopAbs_SHELL); sh.More(); sh.Next())
      if (!BRep_Tool::IsClosed(sh.Current())) closed = false;
    allClosedSolids = allClosedSolids && closed;
    int lump = static_cast<int>(solidLumps.size());
    solidLumps.push_back(closed);
    for (TopExp_Explorer fx(x.Current(), TopAbs_FACE); fx.More(); fx.Next())
      addFace(fx.Current(), lump);
  }
  const int freeLump = static_cast<int>(solidLumps.size());
  solidLumps.push_back(false);
  for (TopExp_Explorer x(shape, TopAbs_SHELL, TopAbs_SOLID); x.More(); x.Next()) {
    allClosedSolids = false;
    for (TopExp_Explorer fx(x.Current(), TopAbs_FACE); fx.More(); fx.Next())
      addFace(fx.Current(), freeLump);
  }
  for (TopExp_Explorer x(shape, TopAbs_FACE, TopAbs_SHELL); x.More(); x.Next()) {
    allClosedSolids = false;
    addFace(x.Current(), freeLump);
  }
  if (faces.empty()) allClosedSolids = false;
}

// Edges shared by more than two faces are copied so that each copy has two (our edges have two
// sides); the keys in order of first use.
void BodyOfShape::CollectEdges() {
  copies = std::make_unique<EdgeCopies>(faces, lumps, solidLumps);
  const bool byOperand = sources && sources->find && sources->newEdgesAfterTheirOperands;
  for (size_t fi = 0; fi < faces.size(); ++fi) {
    int faceOperand = byOperand ? PreferredOperand(*sources, faces[fi]) : -1;
    TopoDS_Face Ff = TopoDS::Face(faces[fi].Oriented(TopAbs_FORWARD));
    for (const TopoDS_Wire& W : WiresOf(Ff))
      for (BRepTools_WireExplorer we(W, Ff); we.More(); we.Next()) {
        EdgeKey key = KeyOf(static_cast<int>(fi), we.Current());
        auto [at, added] = edgeIndex.emplace(key, static_cast<int>(firstUse.size()));
        if (added) {
          firstUse.push_back({key, we.Current()});
          firstFace.push_back(static_cast<int>(fi));
          lastOperand.push_back(faceOperand);
        } else {
          int& last = lastOperand[at->second];
          last = std::max(last, faceOperand);
        }
      }
  }
}

// The edges in our order: first use, or by source when asked (within the lump of the face that
// first uses each).
std::vector<size_t> BodyOfShape::EdgeOrder() const {
  std::vector<size_t> order(firstUse.size());
  std::iota(order.begin(), order.end(), 0);
  if (!sources || !sources->find || !sources->orderEdgesBySource) return order;
  // (lump, operand, 0 for its own edges or 1 for new ones after them, index)
  std::vector<std::array<int, 4>> rank(firstUse.size());
  for (size_t k = 0; k < firstUse.size(); ++k) {
    int op = PreferredOperand(*sources, faces[firstFace[k]]), idx = -1;
    bool known = sources->find(firstUse[k].second, op, idx) && op >= 0;
    int lump = lumps[firstFace[k]];
    if (known)
      rank[k] = {lump, op, 0, idx};
    else if (sources->newEdgesAfterTheirOperands && lastOperand[k] >= 0)
      rank[k] = {lump, lastOperand[k], 1, 0};
    else
      rank[k] = {lump, std::numeric_limits<int>::max(), 0, 0};
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return rank[a] < rank[b]; });
  return order;
}

void BodyOfShape::AddEdges(const std::vector<size_t>& order) {
  for (size_t k : order) {
    const TopoDS_Edge& E = firstUse[k].second;
    CCurve3d* curve = nullptr;
    if (BRep_Tool::Degenerated(E)) {
      gp_Pnt p = BRep_Tool::Pnt(TopExp::FirstVertex(E));
      curve = new CLine3d(V3(p.X(), p.Y(), p.Z()), V3(p.X(), p.Y(), p.Z()));
    } else {
      double cf, cl;
      Handle(Geom_Curve) c3d = BRep_Tool::Curve(E, cf, cl);
      curve = c3d.IsNull() ? nullptr : FromOcc(c3d, cf, cl);
    }
    if (!curve) throw Standard_Failure("curve");
    edgeIndex[firstUse[k].first] = body->AddEdge(curve, false);
    out.edges.push_back(TopoDS::Edge(E.Oriented(TopAbs_FORWARD)));
    edgeFirstFace.push_back(firstFace[k]);
  }
}

// The faces on their surfaces, one loop per wire (the outer first), coedges in wire order; a
// degenerated edge is used twice, by its pcurve and by a zero-length pcurve after it.
void BodyOfShape::AddFaces() {
  for (size_t fi = 0; fi < faces.size(); ++fi) {
    const TopoDS_Face& F = faces[fi];
    TopoDS_Face Ff = TopoDS::Face(F.Oriented(TopAbs_FORWARD));
    double u0, u1, v0, v1;
    BRepTools::UVBounds(Ff, u0, u1, v0, v1);
    SurfaceParamMap map;
    CSurface* surface = SurfaceFromOcc(BRep_Tool::Surface(Ff), u0, u1, v0, v1, map);
    if (!surface) throw Standard_Failure("surface");
    bool flips = map.Det() < 0;
    CFace* face = body->GetFace(
        body->AddFace(surface, (!flips) == (F.Orientation() == TopAbs_FORWARD), false));
    out.faces.push_back(F);
    for (const TopoDS_Wire& W : WiresOf(Ff)) {
      CLoopEx* loop = face->GetLoopEx(face->AddLoop());
      for (BRepTools_WireExplorer we(W, Ff); we.More(); we.Next()) {
        const TopoDS_Edge& E = we.Current();
        double f, l;
        Handle(Geom2d_Curve) c2d = BRep_Tool::CurveOnSurface(E, Ff, f, l);
        if (c2d.IsNull()) throw Standard_Failure("pcurve");
        CCurve2d* pcurve = MapPCurveFromOcc(c2d, f, l, map);
        if (!pcurve) throw Standard_Failure("pcurve");
        bool forward = E.Orientation() == TopAbs_FORWARD;
        if (!forward) pcurve->Reverse();
        int ei = edgeIndex[KeyOf(static_cast<int>(fi), E)];
        CVec2<double> end = pcurve->EndPoint();
        loop->AddCurve(pcurve, ei, forward, false);
        if (BRep_Tool::Degenerated(E)) loop->AddCurve(new CLine2d(end, end), ei, !forward, false);
      }
      // Our loops run counter-clockwise in our (u, v).
      if (flips) loop->Reverse();
    }
  }
}

// Sides, in face, loop and coedge order: side 0 first.
void BodyOfShape::SetSides() {
  for (int f = 0; f < body->FaceCount(); ++f) {
    CFace* face = body->GetFace(f);
    for (int l = 0; l < face->LoopCount(); ++l)
      for (int k = 0; k < face->GetLoop(l)->CoedgeCount(); ++k) {
        CEdge* e = body->GetEdge(face->GetCoedgeEx(l, k)->GetEdgeIndex());
        if (!e) continue;
        int side = e->IsSideEmpty(0) ? 0 : 1;
        if (e->IsSideEmpty(side)) e->SetSide(side, f, l, k);
      }
  }
}

void BodyOfShape::CopySources() {
  out.faceSources.assign(body->FaceCount(), {});
  out.edgeSources.assign(body->EdgeCount(), {});
  if (!sources || !sources->find) return;
  auto copy = [&](const TopoDS_Shape& sub, int preferred, ShapeBody::Source& src, CGeometry* target,
                  bool isFace) {
    int op = preferred, idx = -1;
    if (!sources->find(sub, op, idx)) return;
    src = {op, idx};
    const CBrepBody* from = op >= 0 && op < static_cast<int>(sources->operands.size())
                                ? sources->operands[op]
                                : nullptr;
    const CGeometry* g = nullptr;
    if (from) g = isFace ? static_cast<const CGeometry*>(from->GetFace(idx)) : from->GetEdge(idx);
    if (g) target->CopyPropertiesFrom(*g);
  };
  for (int f = 0; f < body->FaceCount(); ++f)
    copy(out.faces[f], -1, out.faceSources[f], body->GetFace(f), true);
  // An edge that comes from both operands names the one its first face comes from.
  for (int e = 0; e < body->EdgeCount(); ++e)
    copy(out.edges[e], out.faceSources[edgeFirstFace[e]].operand, out.edgeSources[e],
         body->GetEdge(e), false);
}

}  // namespace

ShapeBody FromShape(const TopoDS_Shape& shape, const ShapeSources* sources) {
  ShapeBody out;
  if (shape.IsNull()) return out;
  CBrepBody* body = new CBrepBody();
  try {
    BodyOfShape b(sources, body, out);
    b.CollectFaces(shape);
    b.CollectEdges();
    b.AddEdges(b.EdgeOrder());
    b.AddFaces();
    b.SetSides();
    body->SetIsShell(!b.allClosedSolids);
    b.CopySources();
    body->CalDisEpsilon();
    out.body = body;
    return out;
  } catch (const Standard_Failure&) {
    body->Free();
    return ShapeBody();
  }
}

}  // namespace ormo::occt
