// The polygon entry points: the stepped offset and the full offset with its coedge map.

#include <cmath>

#include "offset/offset_convert.h"
#include "offset/offset_steps.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {
namespace {

using wavefront::EngineOptions;
using wavefront::MapData;
using wavefront::PieceLoop;
using wavefront::StepInterval;
using wavefront::StepRun;

// The length tolerance of the engine: g_DistEpsilon where none (or a useless one) is given.
double LengthTolerance(double tolerance) {
  if (tolerance > 0 && std::isfinite(tolerance)) return tolerance;
  return g_DistEpsilon > 0 ? g_DistEpsilon : 1e-12;
}

bool AllZero(const std::vector<double>& distances) {
  for (double d : distances) {
    if (d != 0) return false;
  }
  return true;
}

// Runs the wavefront of polygon; false on any failure.
bool RunPolygon(CPolygon* polygon, const std::vector<double>& distances, StepRun& run) {
  std::vector<PieceLoop> loops;
  if (!wavefront::ToPieces(polygon, loops)) return false;
  return run.Run(loops, distances);
}

EngineOptions PolygonOptions(double tolerance) {
  EngineOptions opt;
  opt.lengthTol = LengthTolerance(tolerance);
  opt.contacts = true;
  opt.open = false;
  return opt;
}

// Whether a polygon handed out keeps the validity of the input: an empty one (everything
// vanished) always does; otherwise a valid input must give a valid polygon (a loop touching
// itself where the engine could not tell the parts apart makes the call fail instead).
bool KeepsValidity(const CPolygon* out, bool inputValid) {
  return out && (!inputValid || out->IsEmpty() || out->IsValid(0x101F));
}

MapData Identity(const CPolygon* polygon) {
  MapData m;
  for (int l = 0; l < polygon->LoopCount(); ++l) {
    std::vector<wavefront::CoedgeRef> loop;
    for (int c = 0; c < polygon->GetLoop(l)->CoedgeCount(); ++c) loop.push_back({l, c});
    m.init.push_back(loop);
  }
  m.offset = m.init;
  return m;
}

}  // namespace

CPolygon* StepOffset_A(CPolygon* polygon, const std::vector<double>& distances,
                       std::vector<COffsetInterval*>& intervals, double stepTolerance) {
  if (!polygon || !(stepTolerance > 0 && stepTolerance <= 1)) return nullptr;
  StepRun run(PolygonOptions(0));
  if (!RunPolygon(polygon, distances, run)) return nullptr;
  if (AllZero(distances)) return polygon->Clone();
  std::vector<StepInterval> steps;
  std::vector<PieceLoop> final;
  if (!run.Intervals(stepTolerance, steps) || !run.Final(final)) return nullptr;
  const bool valid = polygon->IsValid(0x101F);
  CPolygon* result = wavefront::ToPolygon(final);
  if (result && !KeepsValidity(result, valid)) {
    result->Free();
    result = nullptr;
  }
  if (!result) return nullptr;
  std::vector<COffsetInterval*> made;
  for (const StepInterval& s : steps) {
    CPolygon* start = wavefront::ToPolygon(s.start);
    CPolygon* end = wavefront::ToPolygon(s.end);
    if (!KeepsValidity(start, valid) || !KeepsValidity(end, valid)) {
      if (start) start->Free();
      if (end) end->Free();
      for (COffsetInterval* iv : made) delete iv;
      result->Free();
      return nullptr;
    }
    made.push_back(new COffsetInterval(s.s, s.e, s.e - s.s, start, end,
                                       wavefront::ToMap(s.startMap), wavefront::ToMap(s.endMap)));
  }
  intervals.insert(intervals.end(), made.begin(), made.end());
  return result;
}

COffsetCoedgeMap* PolygonOffset(CPolygon* polygon, CPolygon*& out,
                                const std::vector<double>& distances, OffsetConnectOption option,
                                double tolerance) {
  out = nullptr;
  if (!polygon || option != kOffsetConnectSharp) return nullptr;
  StepRun run(PolygonOptions(tolerance));
  if (!RunPolygon(polygon, distances, run)) return nullptr;
  if (AllZero(distances)) {
    out = polygon->Clone();
    return wavefront::ToMap(Identity(polygon));
  }
  std::vector<PieceLoop> final;
  if (!run.Final(final)) return nullptr;
  CPolygon* result = wavefront::ToPolygon(final);
  if (result && !KeepsValidity(result, polygon->IsValid(0x101F))) {
    result->Free();
    result = nullptr;
  }
  if (!result) return nullptr;
  out = result;
  return wavefront::ToMap(run.Composed());
}

COffsetCoedgeMap* PolygonOffset(CPolygon* polygon, CPolygon*& out, double distance,
                                OffsetConnectOption option, double tolerance) {
  out = nullptr;
  if (!polygon) return nullptr;
  std::vector<double> distances(static_cast<size_t>(polygon->CoedgeCount()), distance);
  return PolygonOffset(polygon, out, distances, option, tolerance);
}

}  // namespace ormo
