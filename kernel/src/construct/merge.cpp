// GBodyBuilder: merging lists of bodies into one.
#include <algorithm>
#include <numeric>

#include "boolean/boolean_run.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

// The B-rep copies of the usable bodies, in list order, with their boxes and the tolerance at
// which a box counts as meeting another (the global tolerance, scaled to the box).
struct Pieces {
  std::vector<CBrepBody*> bodies;
  std::vector<CBox3<double>> boxes;
  std::vector<double> tols;

  ~Pieces() {
    for (CBrepBody* b : bodies)
      if (b) b->Free();
  }
  // Hands piece k over to the caller.
  CBrepBody* Take(size_t k) {
    CBrepBody* b = bodies[k];
    bodies[k] = nullptr;
    return b;
  }
};

template <class Body>
void Collect(const std::vector<Body*>& bodies, Pieces& out) {
  for (Body* b : bodies) {
    if (!b || b->IsEmpty()) continue;
    CBrepBody* piece = b->CreateBrepBody(false);
    if (!piece) continue;
    out.bodies.push_back(piece);
    out.boxes.push_back(piece->Box());
    out.tols.push_back(EffectiveTolerance(g_DistEpsilon, out.boxes.back().Diagonal()));
  }
}

// Whether the box of some piece meets the box of another: a sweep along x over the boxes
// sorted by their lower x.
bool AnyBoxesMeet(const Pieces& p) {
  const size_t n = p.boxes.size();
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return p.boxes[a].min.x < p.boxes[b].min.x; });
  double maxTol = 0;
  for (double t : p.tols) maxTol = std::max(maxTol, t);
  for (size_t i = 0; i < n; ++i) {
    const CBox3<double>& a = p.boxes[order[i]];
    for (size_t j = i + 1; j < n; ++j) {
      const CBox3<double>& b = p.boxes[order[j]];
      if (b.min.x > a.max.x + maxTol) break;
      double tol = std::max(p.tols[order[i]], p.tols[order[j]]);
      if (a.Intersects(b, tol)) return true;
    }
  }
  return false;
}

// Bodies apart from one another: each added as a lump of its own, without a Boolean.
CBrepBody* Gather(Pieces& p) {
  CBrepBody* result = p.Take(0);
  for (size_t k = 1; k < p.bodies.size(); ++k) result->MergeBody(p.bodies[k]);
  return result;
}

// One body at a time: a body whose box keeps clear of every lump so far joins as a lump of its
// own; otherwise the two are united. The form for open shells, and the fall-back when the one
// fuse of all fails.
CBrepBody* UnitePairwise(Pieces& p) {
  CBrepBody* result = nullptr;
  std::vector<CBox3<double>> lumps;  // boxes of what the result holds
  for (size_t k = 0; k < p.bodies.size(); ++k) {
    CBrepBody* piece = p.bodies[k];
    const CBox3<double>& box = p.boxes[k];
    if (!result) {
      result = p.Take(k);
      lumps.push_back(box);
      continue;
    }
    bool apart = true;
    for (const CBox3<double>& l : lumps) apart = apart && !l.Intersects(box, p.tols[k]);
    if (apart) {
      result->MergeBody(piece);
      lumps.push_back(box);
      continue;
    }
    CBooleanOperate op(true, true, true, true);
    CBrepBody* united = op.Unite(result, piece, 0);
    result->Free();
    result = united;
    if (!result) return nullptr;
    lumps.assign(1, result->Box());
  }
  return result;
}

// The union of the list: bodies apart from one another are gathered as they are; otherwise
// all are united in one fuse (bodies that only touch stay lumps of their own), one at a time
// where open shells take part or the one fuse fails.
template <class Body>
CBrepBody* Merge(const std::vector<Body*>& bodies) {
  Pieces p;
  Collect(bodies, p);
  if (p.bodies.empty()) return nullptr;
  CBrepBody* result = nullptr;
  bool shells = std::any_of(p.bodies.begin(), p.bodies.end(),
                            [](const CBrepBody* b) { return b->IsShell(); });
  if (p.bodies.size() == 1 || !AnyBoxesMeet(p)) {
    result = Gather(p);
  } else if (!shells) {
    CBooleanOperate op(true, true, true, true);
    result = UniteAll(op, std::vector<const CBody*>(p.bodies.begin(), p.bodies.end()));
  }
  if (!result) result = UnitePairwise(p);
  if (result) result->CalDisEpsilon();
  return result;
}

}  // namespace

CBrepBody* GBodyBuilder::MergeBody(const std::vector<CBody*>& bodies) { return Merge(bodies); }
CBrepBody* GBodyBuilder::MergeBody(const std::vector<CBrepBody*>& bodies) { return Merge(bodies); }
CBrepBody* GBodyBuilder::MergeBrepBody(const std::vector<CBody*>& bodies) { return Merge(bodies); }
CBrepBody* GBodyBuilder::MergeBrepBody(const std::vector<CBrepBody*>& bodies) {
  return Merge(bodies);
}

}  // namespace ormo
