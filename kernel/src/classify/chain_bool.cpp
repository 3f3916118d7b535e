// CCoedgeListPolyBoolOperator: the parts of a chain inside a polygon.
#include <vector>

#include "exact/analytic.h"
#include "intersect/regions.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/polygon.h"

namespace ormo {

namespace {

// A kept piece of the chain: coedge index and parameter interval.
struct Kept {
  int coedge;
  double t0, t1;
  bool wholeCurve;
};

CCoedgeList* MakeChain(const CCoedgeList& L, const std::vector<Kept>& run) {
  CCoedgeList* chain = new CCoedgeList;
  for (const Kept& k : run) {
    CCurve2d* c = L.GetCurve(k.coedge)->Clone();
    if (!k.wholeCurve) c->SetRange(k.t0, k.t1);
    chain->AddCurve(c, false);
  }
  return chain;
}

}  // namespace

bool CCoedgeListPolyBoolOperator::Intersect(const CCoedgeList* L, const CPolygon* P,
                                            const void* /*reserved*/,
                                            std::vector<CCoedgeList*>& chains) const {
  if (!L || !P || L->CoedgeCount() == 0 || P->IsEmpty()) return false;
  double tol = isect::UsableTolerance(m_distEpsilon);
  classify::Loops region = classify::LoopsOf(*P);
  // Runs of consecutive kept pieces; a dropped piece ends a run.
  std::vector<std::vector<Kept>> runs(1);
  bool allKept = true;
  for (int i = 0; i < L->CoedgeCount(); ++i) {
    const CCurve2d* c = L->GetCurve(i);
    if (!c) continue;
    std::vector<classify::CurvePiece> pieces = classify::CutCurve(*c, region, tol, nullptr);
    for (const classify::CurvePiece& p : pieces) {
      if (p.position == 0) {
        allKept = false;
        if (!runs.back().empty()) runs.emplace_back();
        continue;
      }
      bool whole = pieces.size() == 1;
      runs.back().push_back({i, p.t0, p.t1, whole});
    }
  }
  if (runs.back().empty()) runs.pop_back();
  if (runs.empty()) return true;
  bool closed = L->IsClosed();
  if (allKept) {
    chains.push_back(MakeChain(*L, runs.front()));
    return true;
  }
  // A closed chain's last part continues into its first one through the start point.
  if (closed && runs.size() > 1) {
    const Kept& last = runs.back().back();
    const Kept& first = runs.front().front();
    const CCurve2d* lc = L->GetCurve(last.coedge);
    const CCurve2d* fc = L->GetCurve(first.coedge);
    bool lastReachesEnd = last.coedge == L->CoedgeCount() - 1 && last.t1 >= lc->EndT();
    bool firstFromStart = first.coedge == 0 && first.t0 <= fc->StartT();
    if (lastReachesEnd && firstFromStart) {
      std::vector<Kept> joined = runs.back();
      joined.insert(joined.end(), runs.front().begin(), runs.front().end());
      runs.front().swap(joined);
      runs.pop_back();
    }
  }
  for (const std::vector<Kept>& run : runs) chains.push_back(MakeChain(*L, run));
  return true;
}

}  // namespace ormo
