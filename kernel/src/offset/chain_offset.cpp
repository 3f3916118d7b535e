// The offset of an open chain of lines and arcs.

#include <cmath>

#include "offset/offset_convert.h"
#include "offset/offset_steps.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

COffsetCoedgeMap* CoedgeListOffset(CCoedgeList* list, CCoedgeList*& out, double distance,
                                   OffsetConnectOption option, double tolerance) {
  out = nullptr;
  if (!list || option != kOffsetConnectSharp || !std::isfinite(distance)) return nullptr;
  std::vector<wavefront::PieceLoop> loops;
  if (!wavefront::ToPieces(list, loops)) return nullptr;
  wavefront::EngineOptions opt;
  opt.lengthTol = tolerance > 0 && std::isfinite(tolerance) ? tolerance
                  : g_DistEpsilon > 0                       ? g_DistEpsilon
                                                            : 1e-12;
  opt.contacts = false;
  opt.open = true;
  wavefront::StepRun run(opt);
  std::vector<double> distances(loops[0].size(), distance);
  if (!run.Run(loops, distances)) return nullptr;
  std::vector<wavefront::PieceLoop> final;
  if (!run.Final(final)) return nullptr;
  CCoedgeList* result = new CCoedgeList();
  for (const wavefront::PieceLoop& loop : final) {
    for (const wavefront::Piece& p : loop) {
      CCurve2d* c = wavefront::ToCurve(p);
      if (!c) {
        result->Free();
        return nullptr;
      }
      result->AddCurve(c, false);
    }
  }
  wavefront::MapData data = run.Composed();
  // One loop per side even when the offset list came out empty.
  if (data.offset.empty()) data.offset.emplace_back();
  out = result;
  return wavefront::ToMap(data);
}

}  // namespace ormo
