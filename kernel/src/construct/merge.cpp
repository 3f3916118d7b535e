// GBodyBuilder: merging lists of bodies into one.
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

template <class Body>
CBrepBody* Merge(const std::vector<Body*>& bodies) {
  CBrepBody* result = nullptr;
  std::vector<CBox3<double>> lumps;  // boxes of what the result holds
  for (Body* b : bodies) {
    if (!b || b->IsEmpty()) continue;
    CBrepBody* piece = b->CreateBrepBody(false);
    if (!piece) continue;
    CBox3<double> box = piece->Box();
    if (!result) {
      result = piece;
      lumps.push_back(box);
      continue;
    }
    // A body whose box keeps clear of every lump so far joins as a lump of its own; otherwise
    // the two are united.
    double tol = EffectiveTolerance(g_DistEpsilon, box.Diagonal());
    bool apart = true;
    for (const CBox3<double>& l : lumps) apart = apart && !l.Intersects(box, tol);
    if (apart) {
      result->MergeBody(piece);
      lumps.push_back(box);
      piece->Free();
      continue;
    }
    CBooleanOperate op(true, true, true, true);
    CBrepBody* united = op.Unite(result, piece, 0);
    piece->Free();
    result->Free();
    result = united;
    if (!result) return nullptr;
    lumps.assign(1, result->Box());
  }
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
