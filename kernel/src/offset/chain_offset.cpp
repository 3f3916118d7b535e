// The offset of an open chain of lines and arcs.

#include <cmath>

#include "offset/offset_convert.h"
#include "offset/offset_steps.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

using wavefront::CoedgeRef;
using wavefront::MapData;
using wavefront::Piece;
using wavefront::PieceLoop;
using wavefront::Vec2;

// The engine takes an arc of a full turn only as a closed circle alone in a closed loop. In an
// open chain such an arc (its ends meeting, its sweep a full turn) runs as its two halves, which
// stay joined along the one carrier, and their offsets are joined again into one arc.
constexpr double kFullTurnSlack = 1e-12;  // radians: the engine's own test for a full turn

bool IsFullTurn(const Piece& p) { return p.arc && p.sweep >= kTwoPi - kFullTurnSlack; }

// The chain's pieces with every full turn split at its middle; source[i] is the index in the
// chain of piece i.
PieceLoop SplitFullTurns(const PieceLoop& chain, std::vector<int>& source) {
  PieceLoop pieces;
  for (size_t i = 0; i < chain.size(); ++i) {
    const Piece& p = chain[i];
    if (!IsFullTurn(p)) {
      pieces.push_back(p);
      source.push_back(static_cast<int>(i));
      continue;
    }
    const double half = p.sweep / 2;
    const double middle = p.a0 + p.s * half;
    const Vec2 m = p.c + Vec2(std::cos(middle), std::sin(middle)) * p.r;
    Piece first = p, second = p;
    first.sweep = second.sweep = half;
    first.b = second.a = m;
    second.a0 = std::remainder(middle, kTwoPi);
    pieces.push_back(first);
    pieces.push_back(second);
    source.push_back(static_cast<int>(i));
    source.push_back(static_cast<int>(i));
  }
  return pieces;
}

// a followed by b are the offsets of the two halves of one full turn: arcs on one carrier that
// meet, making at most a full turn together.
bool HalvesJoin(const Piece& a, const Piece& b, double tol) {
  return a.arc && b.arc && a.s == b.s && (a.c - b.c).Length() <= tol &&
         std::fabs(a.r - b.r) <= tol && (a.b - b.a).Length() <= tol &&
         a.sweep + b.sweep <= kTwoPi + kFullTurnSlack;
}

// The offset pieces and the map of the split chain brought back to the chain itself: the
// halves' offsets joined again, both sides renumbered (an input record names the offset of its
// first half where that survives, otherwise that of the second).
void JoinHalves(const std::vector<int>& source, int chainCount, double tol, PieceLoop& offset,
                MapData& data) {
  PieceLoop joined;
  std::vector<CoedgeRef> joinedRefs;
  std::vector<int> newIndex(offset.size(), -1);
  std::vector<bool> split(chainCount, false);
  for (size_t i = 1; i < source.size(); ++i)
    if (source[i] == source[i - 1]) split[source[i]] = true;
  int lastSource = -1;
  for (size_t c = 0; c < offset.size(); ++c) {
    const CoedgeRef ref = data.offset[0][c];
    const int src = ref.first >= 0 ? source[ref.second] : -1;
    if (src >= 0 && src == lastSource && split[src] && HalvesJoin(joined.back(), offset[c], tol)) {
      Piece& arc = joined.back();
      arc.b = offset[c].b;
      arc.sweep += offset[c].sweep;
      newIndex[c] = static_cast<int>(joined.size()) - 1;
      continue;
    }
    joined.push_back(offset[c]);
    joinedRefs.push_back(src >= 0 ? CoedgeRef(0, src) : CoedgeRef(-1, -1));
    newIndex[c] = static_cast<int>(joined.size()) - 1;
    lastSource = src;
  }
  std::vector<CoedgeRef> initRefs(chainCount, CoedgeRef(-1, -1));
  for (size_t i = source.size(); i-- > 0;) {
    // Walking back, the first half's record is the one left standing.
    const CoedgeRef ref = data.init[0][i];
    if (ref.first >= 0) initRefs[source[i]] = CoedgeRef(0, newIndex[ref.second]);
  }
  offset = joined;
  data.init[0] = initRefs;
  data.offset[0] = joinedRefs;
}

}  // namespace

COffsetCoedgeMap* CoedgeListOffset(CCoedgeList* list, CCoedgeList*& out, double distance,
                                   OffsetConnectOption option, double tolerance) {
  out = nullptr;
  if (!list || option != kOffsetConnectSharp || !std::isfinite(distance)) return nullptr;
  std::vector<PieceLoop> loops;
  if (!wavefront::ToPieces(list, loops)) return nullptr;
  std::vector<int> source;
  const int chainCount = static_cast<int>(loops[0].size());
  loops[0] = SplitFullTurns(loops[0], source);
  wavefront::EngineOptions opt;
  opt.lengthTol = tolerance > 0 && std::isfinite(tolerance) ? tolerance
                  : g_DistEpsilon > 0                       ? g_DistEpsilon
                                                            : 1e-12;
  opt.contacts = false;
  opt.open = true;
  wavefront::StepRun run(opt);
  std::vector<double> distances(loops[0].size(), distance);
  if (!run.Run(loops, distances)) return nullptr;
  std::vector<PieceLoop> final;
  if (!run.Final(final)) return nullptr;
  MapData data = run.Composed();
  // One loop per side even when the offset list came out empty.
  if (data.offset.empty()) data.offset.emplace_back();
  if (final.empty()) final.emplace_back();
  if (static_cast<int>(source.size()) != chainCount) {
    if (data.init.size() != 1 || data.init[0].size() != source.size() ||
        data.offset[0].size() != final[0].size()) {
      return nullptr;
    }
    JoinHalves(source, chainCount, opt.lengthTol, final[0], data);
  }
  CCoedgeList* result = new CCoedgeList();
  for (const PieceLoop& loop : final) {
    for (const Piece& p : loop) {
      CCurve2d* c = wavefront::ToCurve(p);
      if (!c) {
        result->Free();
        return nullptr;
      }
      result->AddCurve(c, false);
    }
  }
  out = result;
  return wavefront::ToMap(data);
}

}  // namespace ormo
