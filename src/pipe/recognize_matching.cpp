// CPipeBodyRecognize: the matchings of two descriptions and the tests of one pair of segments.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/pipe.h"
#include "pipe/recognize_internal.h"

namespace ormo {

namespace {

constexpr double kAnchorSquareTol = 1e-12;  // mm^2
constexpr double kValueTol = 1e-6;          // shrink distance (mm), length factor, section sizes

// The matchings of n segments one at a time, in the order of the exhaustive list: for n = 2
// both pairings, otherwise segment 0 with segment 0 and the permutations of positions 1 ...
// n-1 in ascending lexicographic order. Generating them lazily keeps ten segments (9! =
// 362,880 matchings) from being listed before the first is tried.
class MatchingSequence {
 public:
  explicit MatchingSequence(size_t n) : m_perm(n), m_first(n == 2 ? 0 : 1) {
    std::iota(m_perm.begin(), m_perm.end(), size_t{0});
    m_done = n == 0;
  }
  bool Done() const { return m_done; }
  const std::vector<size_t>& Permutation() const { return m_perm; }
  void Next() {
    if (m_first >= m_perm.size()) {
      m_done = true;
      return;
    }
    m_done = !std::next_permutation(m_perm.begin() + m_first, m_perm.end());
  }
  // Skips every later matching that keeps the pairs at positions 0 ... k (the pair at k fails):
  // with the tail after k in descending order, the next permutation changes position k or one
  // before it.
  void SkipPrefix(size_t k) {
    if (k < m_first) {
      m_done = true;
      return;
    }
    std::sort(m_perm.begin() + k + 1, m_perm.end(), std::greater<size_t>());
    Next();
  }
  CPipeBodyRecognize::Matching AsMatching() const {
    CPipeBodyRecognize::Matching matching(m_perm.size());
    for (size_t i = 0; i < m_perm.size(); ++i) matching[i] = {i, m_perm[i]};
    return matching;
  }

 private:
  std::vector<size_t> m_perm;
  size_t m_first;
  bool m_done = false;
};

// The kind of a path: its type, or for a planar curve on a plane its base curve's as
// 102 * 10 + base type.
int PathKind(const CCurve3d& path) {
  const int type = path.Type();
  if (type != kCurve3dPlaneCurve) return type;
  return kCurve3dPlaneCurve * 10 + static_cast<const CPlaneCurve3d&>(path).GetCurve2d()->Type();
}

bool IsStraightKind(int kind) {
  return kind == kCurve3dLine || kind == kCurve3dPlaneCurve * 10 + kCurve2dLine;
}

// The number of segments with a connection point (types 2 and 3).
size_t ConnectionPointCount(const CPipeBodyRecognize::Description& params) {
  return static_cast<size_t>(std::count_if(params.begin(), params.end(), [](const auto* s) {
    return s->m_connectType == 2 || s->m_connectType == 3;
  }));
}

}  // namespace

void CPipeBodyRecognize::GenMatchPair(std::vector<Matching>& out, size_t n) {
  out.clear();
  for (MatchingSequence sequence(n); !sequence.Done(); sequence.Next())
    out.push_back(sequence.AsMatching());
}

bool CPipeBodyRecognize::IsSame(CMatrix4<double>& matrix, const Description& stored,
                                const Description& candidate) {
  const size_t n = stored.size();
  if (n != candidate.size() || n < 2) return false;
  // Every matching pairs all segments, so the numbers of connection points do not depend on it:
  // without one (or with different numbers) no matching can give a motion.
  const size_t points = ConnectionPointCount(stored);
  if (points == 0 || points != ConnectionPointCount(candidate)) return false;
  // The per-segment tests depend on the pair only: one table serves every matching, and a
  // failing pair rules out every matching that shares the pairs up to it.
  std::vector<char> pairs(n * n);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) pairs[i * n + j] = IsSame(*stored[i], *candidate[j]);
  // The connection ends do not depend on the matching either: worked out once, reordered per
  // matching into lists whose storage is reused.
  std::vector<ConnectionEnd> endsA, endsB;
  for (size_t i = 0; i < n; ++i) {
    endsA.push_back(ConnectionEndOf(*stored[i]));
    endsB.push_back(ConnectionEndOf(*candidate[i]));
  }
  MatchLists lists;
  MatchingSequence sequence(n);
  while (!sequence.Done()) {
    const std::vector<size_t>& perm = sequence.Permutation();
    size_t k = 0;
    while (k < n && pairs[k * n + perm[k]]) ++k;
    if (k < n) {
      sequence.SkipPrefix(k);
      continue;
    }
    lists.ClearMatching();
    for (size_t i = 0; i < n; ++i) {
      AppendConnectionEnd(endsA[i], lists.pointsA, lists.unitDirsA, lists.rawDirsA);
      AppendConnectionEnd(endsB[perm[i]], lists.pointsB, lists.unitDirsB, lists.rawDirsB);
    }
    if (CalMatrix(matrix, lists)) return true;
    sequence.Next();
  }
  return false;
}

bool CPipeBodyRecognize::IsSame(const Description& stored, const Description& candidate,
                                const Matching& matching) {
  for (const auto& [i, j] : matching) {
    if (i >= stored.size() || j >= candidate.size()) return false;
    if (!IsSame(*stored[i], *candidate[j])) return false;
  }
  return true;
}

bool CPipeBodyRecognize::IsSame(const CPipeConstructParam& a, const CPipeConstructParam& b) {
  return IsSameOtherParam(a, b) && IsSamePath(a, b) && IsSamePolygon(a, b);
}

bool CPipeBodyRecognize::IsSameOtherParam(const CPipeConstructParam& a,
                                          const CPipeConstructParam& b) {
  // The reference directions must be unit; they are compared with each other by the motion.
  return (a.m_anchor - b.m_anchor).SquareLength() <= kAnchorSquareTol &&
         std::fabs(a.m_refDir.Length() - 1) <= g_DistEpsilon &&
         std::fabs(b.m_refDir.Length() - 1) <= g_DistEpsilon &&
         std::fabs(a.m_shrinkDis - b.m_shrinkDis) <= kValueTol &&
         std::fabs(a.m_lengthFactor - b.m_lengthFactor) <= kValueTol &&
         a.m_scaleBySize == b.m_scaleBySize;
}

bool CPipeBodyRecognize::IsSamePath(const CPipeConstructParam& a, const CPipeConstructParam& b) {
  // Only the kinds: lengths, radii and placement are compared through the connection points.
  const int kindA = PathKind(*a.m_pPath);
  const int kindB = PathKind(*b.m_pPath);
  if (IsStraightKind(kindA)) return IsStraightKind(kindB);
  if (kindA == kCurve3dPlaneCurve * 10 + kCurve2dArc || kindA == kCurve3dArc) return kindA == kindB;
  return false;
}

bool CPipeBodyRecognize::IsSamePolygon(const CPipeConstructParam& a, const CPipeConstructParam& b) {
  const CLoop* loopA = a.m_pSection->GetLoop(0);
  const CLoop* loopB = b.m_pSection->GetLoop(0);
  if (!loopA || !loopB || loopA->CoedgeCount() != loopB->CoedgeCount()) return false;
  if (loopA->CoedgeCount() == 1) {
    if (!loopA->IsCircle() || !loopB->IsCircle()) return false;
    const auto* arcA = static_cast<const CArc2d*>(loopA->GetCurve(0));
    const auto* arcB = static_cast<const CArc2d*>(loopB->GetCurve(0));
    return DoubleIsEqual(arcA->Radius(), arcB->Radius(), kValueTol);
  }
  if (loopA->CoedgeCount() == 4) {
    if (!loopA->IsRectangle(g_AngleEpsilon) || !loopB->IsRectangle(g_AngleEpsilon)) return false;
    // The first two sides in order: a rectangle starting with its long side is not the same
    // as one starting with its short side.
    for (int k = 0; k < 2; ++k) {
      const CInterval<double> rangeA = loopA->GetCurve(k)->GetRange();
      const CInterval<double> rangeB = loopB->GetCurve(k)->GetRange();
      if (!DoubleIsEqual(std::fabs(rangeA.high - rangeA.low), std::fabs(rangeB.high - rangeB.low),
                         kValueTol))
        return false;
    }
    return true;
  }
  return false;
}

}  // namespace ormo
