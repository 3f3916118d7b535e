#include "occt/edge_copies.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec.hxx>
#include <gp_Vec2d.hxx>

#include <algorithm>
#include <cmath>

#include "ormo/kernel/vec.h"

namespace ormo::occt {

namespace {

// One face round an edge: the angle of its direction into the face about the edge, and the
// turning sense (+1 or -1) from it towards the material behind the face.
struct Use {
  int face;
  double angle = 0;
  int towardsMaterial = 0;
};

// The direction into face F from the middle of edge (its pcurve's left side in the forward
// face's (u, v), where Open CASCADE keeps a face's material) and F's outward normal there.
bool FaceSide(const TopoDS_Face& F, const TopoDS_Shape& edge, double t, gp_Vec& inFace,
              gp_Vec& outward) {
  TopoDS_Face Ff = TopoDS::Face(F.Oriented(TopAbs_FORWARD));
  TopoDS_Edge E;
  int uses = 0;
  for (TopExp_Explorer x(Ff, TopAbs_EDGE); x.More(); x.Next())
    if (x.Current().IsSame(edge)) {
      E = TopoDS::Edge(x.Current());
      ++uses;
    }
  if (uses != 1) return false;
  double f, l;
  Handle(Geom2d_Curve) c2d = BRep_Tool::CurveOnSurface(E, Ff, f, l);
  if (c2d.IsNull()) return false;
  gp_Pnt2d uv;
  gp_Vec2d duv;
  c2d->D1(t, uv, duv);
  if (E.Orientation() == TopAbs_REVERSED) duv.Reverse();
  BRepAdaptor_Surface s(Ff, Standard_False);
  gp_Pnt p;
  gp_Vec su, sv;
  s.D1(uv.X(), uv.Y(), p, su, sv);
  inFace = su * (-duv.Y()) + sv * duv.X();
  outward = su.Crossed(sv);
  if (F.Orientation() == TopAbs_REVERSED) outward.Reverse();
  return inFace.Magnitude() > 1e-300 && outward.Magnitude() > 1e-300;
}

// Splits the faces of one solid round an edge into pairs bounding one wedge each; false when
// the faces do not pair up cleanly.
bool PairRoundUnguarded(const std::vector<TopoDS_Face>& faces, const TopoDS_Shape& edge,
                        std::vector<int>& group, std::vector<std::vector<int>>& pairs) {
  if (group.size() % 2 != 0) return false;
  const TopoDS_Edge& E = TopoDS::Edge(edge);
  double f, l;
  BRep_Tool::Range(E, f, l);
  double t = 0.5 * (f + l);
  BRepAdaptor_Curve curve(E);
  gp_Pnt p;
  gp_Vec axis;
  curve.D1(t, p, axis);
  if (axis.Magnitude() < 1e-300) return false;
  axis.Normalize();
  std::vector<Use> uses;
  gp_Vec e1, e2;
  for (int fi : group) {
    gp_Vec d, n;
    if (!FaceSide(faces[fi], edge, t, d, n)) return false;
    d -= axis * d.Dot(axis);
    if (d.Magnitude() < 1e-12 * (1 + n.Magnitude())) return false;
    d.Normalize();
    if (uses.empty()) {
      e1 = d;
      e2 = axis.Crossed(e1);
    }
    double turn = axis.Crossed(d).Dot(n.Normalized().Reversed());
    if (std::fabs(turn) < 1e-9) return false;
    double a = std::atan2(d.Dot(e2), d.Dot(e1));
    uses.push_back({fi, a < 0 ? a + kTwoPi : a, turn > 0 ? 1 : -1});
  }
  const size_t n = uses.size();
  std::vector<size_t> partner(n, n);
  for (size_t i = 0; i < n; ++i) {
    double best = kTwoPi + 1;
    for (size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      double delta =
          std::fmod(uses[i].towardsMaterial * (uses[j].angle - uses[i].angle) + 2 * kTwoPi, kTwoPi);
      if (delta < 1e-9 || kTwoPi - delta < 1e-9) return false;  // faces on one another
      if (delta < best) {
        best = delta;
        partner[i] = j;
      }
    }
  }
  for (size_t i = 0; i < n; ++i) {
    size_t j = partner[i];
    if (j >= n || partner[j] != i || uses[j].towardsMaterial != -uses[i].towardsMaterial)
      return false;
  }
  for (size_t i = 0; i < n; ++i)
    if (partner[i] > i) pairs.push_back({uses[i].face, uses[partner[i]].face});
  return true;
}

// The same; an edge whose geometry cannot be read stays whole.
bool PairRound(const std::vector<TopoDS_Face>& faces, const TopoDS_Shape& edge,
               std::vector<int>& group, std::vector<std::vector<int>>& pairs) {
  try {
    return PairRoundUnguarded(faces, edge, group, pairs);
  } catch (const Standard_Failure&) {
    pairs.clear();
    return false;
  }
}

}  // namespace

EdgeCopies::EdgeCopies(const std::vector<TopoDS_Face>& faces, const std::vector<int>& lump,
                       const std::vector<bool>& solid) {
  // Per edge, the faces using it in face order, and whether one of them uses it twice.
  std::vector<std::vector<int>> users;
  std::vector<bool> twice;
  for (size_t fi = 0; fi < faces.size(); ++fi) {
    std::map<int, int> count;
    for (TopExp_Explorer x(faces[fi], TopAbs_EDGE); x.More(); x.Next()) {
      if (BRep_Tool::Degenerated(TopoDS::Edge(x.Current()))) continue;
      int e = m_edges.Add(x.Current()) - 1;
      if (e >= static_cast<int>(users.size())) {
        users.resize(e + 1);
        twice.resize(e + 1, false);
      }
      ++count[e];
    }
    for (const auto& [e, k] : count) {
      users[e].push_back(static_cast<int>(fi));
      if (k > 1) twice[e] = true;
    }
  }
  for (size_t e = 0; e < users.size(); ++e) {
    const std::vector<int>& us = users[e];
    if (us.size() < 2) continue;
    // The faces by lump, lumps in order of their first face.
    std::vector<std::vector<int>> groups;
    std::map<int, size_t> groupOfLump;
    for (int fi : us) {
      int l = fi < static_cast<int>(lump.size()) ? lump[fi] : -1;
      auto it = groupOfLump.find(l);
      if (it == groupOfLump.end()) {
        it = groupOfLump.emplace(l, groups.size()).first;
        groups.emplace_back();
      }
      groups[it->second].push_back(fi);
    }
    std::vector<std::vector<int>> copies;
    for (std::vector<int>& g : groups) {
      int l = g.front() < static_cast<int>(lump.size()) ? lump[g.front()] : -1;
      std::vector<std::vector<int>> pairs;
      bool isSolid = l >= 0 && l < static_cast<int>(solid.size()) && solid[l];
      if (g.size() > 2 && isSolid && !twice[e] &&
          PairRound(faces, m_edges.FindKey(static_cast<int>(e) + 1), g, pairs)) {
        copies.insert(copies.end(), pairs.begin(), pairs.end());
      } else {
        copies.push_back(g);
      }
    }
    if (copies.size() < 2) continue;
    std::sort(
        copies.begin(), copies.end(), [](const std::vector<int>& a, const std::vector<int>& b) {
          return *std::min_element(a.begin(), a.end()) < *std::min_element(b.begin(), b.end());
        });
    for (size_t c = 1; c < copies.size(); ++c)
      for (int fi : copies[c]) m_copy[{static_cast<int>(e), fi}] = static_cast<int>(c);
  }
}

int EdgeCopies::CopyOf(int face, const TopoDS_Shape& edge) const {
  int e = m_edges.FindIndex(edge) - 1;
  if (e < 0) return 0;
  auto it = m_copy.find({e, face});
  return it == m_copy.end() ? 0 : it->second;
}

}  // namespace ormo::occt
