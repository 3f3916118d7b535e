#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "ditch/ditch_internal.h"
#include "ormo/archi_builder.h"
#include "ormo/frame.h"

namespace ormo {

bool BoxContainsPoint(const CBox3<double>& box, const CVec3<double>& p, double tol) {
  return box.min.x - tol <= p.x && p.x <= box.max.x + tol && box.min.y - tol <= p.y &&
         p.y <= box.max.y + tol && box.min.z - tol <= p.z && p.z <= box.max.z + tol;
}

double RecordSpan(const StationContext& axis, const DitchSectionRow& list) {
  if (list.size() < 4) return 0.0;
  return std::fabs(axis.Station(list[1].frame.origin) -
                   axis.Station(list[list.size() - 2].frame.origin));
}

bool AnyRecordsOverlap(const DitchSectionRow& list) {
  for (size_t i = 0; i < list.size(); ++i)
    for (size_t j = 0; j < list.size(); ++j)
      if (i != j && SectionOutlinesOverlap(list[i], list[j])) return true;
  return false;
}

namespace {

// The direction a record runs along the ditch: n x its Y, +u for an upright record.
CVec3<double> RecordAlong(const StationContext& axis, const DitchSectionRecord& r) {
  CVec3<double> m = axis.N() ^ r.frame.Y;
  CVec3Normalize(m, DBL_EPSILON);
  return m;
}

}  // namespace

void ExtendEndRecords(const EndExtensionContext& context, DitchSectionRow& list) {
  if (list.empty()) return;
  const StationContext& axis = context.axis;
  const double zmid = (context.clippedBox.min.z + context.clippedBox.max.z) / 2;
  const double ext = std::max(0.5 * context.clippedBox.Diagonal(),
                              0.1 * std::fabs(axis.Station(list.front().frame.origin) -
                                              axis.Station(list.back().frame.origin)));
  const double half = context.length / 2;

  // The start is looked for in the caller's ground box, the end in the clipped box.
  DitchSectionRecord first = list.front();
  const bool startInside =
      BoxContainsPoint(context.groundBox, {axis.start.x, axis.start.y, zmid}, DBL_EPSILON);
  const double backward = startInside ? half + std::fabs(axis.Station(first.frame.origin)) : ext;
  first.frame.origin = first.frame.origin - RecordAlong(axis, first) * backward;

  DitchSectionRecord last = list.back();
  const bool endInside =
      BoxContainsPoint(context.clippedBox, {context.end.x, context.end.y, zmid}, DBL_EPSILON);
  const CVec3<double> toEnd =
      last.frame.origin - CVec3<double>{context.end.x, context.end.y, last.frame.origin.z};
  const double forward = endInside ? half + std::fabs(toEnd * axis.U()) : ext;
  last.frame.origin = last.frame.origin + RecordAlong(axis, last) * forward;

  list.insert(list.begin(), first);
  list.push_back(last);
}

double MinimumRecordSpacing(const StationContext& axis, const DitchSectionRow& list) {
  return std::max(40.0, 0.001 * RecordSpan(axis, list));
}

void ThinRecords(const StationContext& axis, DitchSectionRow& list) {
  const double ms = MinimumRecordSpacing(axis, list);
  size_t i = 0;
  while (i + 1 < list.size()) {
    const double gap =
        std::fabs(axis.Station(list[i].frame.origin) - axis.Station(list[i + 1].frame.origin));
    if (gap >= ms) {
      ++i;
      continue;
    }
    // A fixed record (on a ground edge or a profile end) outlives a free one; of two alike the
    // first stays.
    const bool dropFirst = !list[i].fixed && list[i + 1].fixed;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(dropFirst ? i : i + 1));
  }
}

bool RegularizeLongList(const RegularRecordContext& regular, DitchSectionRow& list) {
  if (list.size() < 20) return false;
  for (DitchSectionRecord& r : list) {
    const DitchSectionRecord source = r;
    MakeRegularRecord(regular, r, source);
  }
  return true;
}

void MoveTopCornersAlongSides(DitchSectionRow& list, double factor) {
  for (DitchSectionRecord& r : list) {
    const CVec3<double> k[4] = {r.Corner(0), r.Corner(1), r.Corner(2), r.Corner(3)};
    r.corners[0] = WorldToRecordLocal(k[0] + (k[0] - k[3]) * factor, r);
    r.corners[1] = WorldToRecordLocal(k[1] + (k[1] - k[2]) * factor, r);
  }
}

void ShapeStationRecords(const RegularRecordContext& regular, const EndExtensionContext& ends,
                         DitchSectionRow& list) {
  ExtendEndRecords(ends, list);
  ThinRecords(ends.axis, list);
  RegularizeLongList(regular, list);
  // The tops reach well above the ground so that the column alone cuts the ditch's top.
  MoveTopCornersAlongSides(list, 2.5);
  ResolveOverlappingRecords(regular, list, false);
  if (!list.empty() && AnyRecordsOverlap(list)) MoveTopCornersAlongSides(list, -0.7);
}

namespace {

// The values of one SingleDitch call.
struct StationDitchCall {
  CVec2<double> start, end;
  double depth, coreWidth, topMargin, bottomMargin, sampleStep, tolerance;

  double W() const { return coreWidth + 2 * topMargin; }
};

// Steps 4 to 8: the records where the clipped ground's edges cross the centre plane and at the
// samples of its profile in that plane.
DitchSectionRow GatherRecords(const StationDitchCall& call, const StationContext& axis,
                              const CBrepBody& clipped, const CBox3<double>& groundBox,
                              CBooleanOperate& op, SectionPointBuckets& buckets) {
  const CBox3<double> box = clipped.Box();
  CPlane* centre = NewAxisPlane(call.start, axis.u, box);
  CBrepBody* half = nullptr;
  ScopeGuard releasePlanes([&] {
    ReleaseObject(half);
    ReleaseObject(centre);
  });

  GatheringContext context;
  context.clipped = &clipped;
  context.centre = centre;
  context.op = &op;
  context.crossing = {call.W(),          call.depth,     call.topMargin,
                      call.bottomMargin, call.tolerance, axis};
  context.buckets = &buckets;
  context.groundBox = groundBox;
  context.diag = box.Diagonal();
  context.end = call.end;
  context.sampleStep = call.sampleStep;

  DitchSectionRow list;
  GatherCrossingRecords(context, list);
  // The part of the ground behind the centre plane: its cut edges are the ground's profile.
  op.SplitNegativeShell(centre, &clipped, &half, 1);
  std::vector<ProfileCurve> profiles;
  if (half) CollectProfileCurves({half, axis, call.tolerance}, profiles);
  GatherStationRecords(context, profiles, list);
  return list;
}

// Steps 10 and 11: sorted, the ends aligned to their neighbours where they overlap, overlaps
// and twists resolved, stations added at the ends of the source curves.
void RepairRecords(const RegularRecordContext& regular, const StationContext& axis,
                   SectionPointBuckets& buckets, DitchSectionRow& list) {
  SortRecordsByStation(list, axis);
  const size_t n = list.size();
  if (SectionOutlinesOverlap(list[0], list[1])) AlignRecordToNeighbour(regular, list[0], list[1]);
  if (SectionOutlinesOverlap(list[n - 1], list[n - 2]))
    AlignRecordToNeighbour(regular, list[n - 1], list[n - 2]);
  ResolveOverlappingRecords(regular, list, true);
  RegularizeTwistedRecords(regular, list);
  ResolveOverlappingRecords(regular, list, true);
  RegularizeTwistedRecords(regular, list);
  if (InsertEndpointStations({regular, axis, &buckets}, list))
    ResolveOverlappingRecords(regular, list, false);
}

// A result of the intersection that can be handed out.
bool IsAcceptedDitch(const CBody* body) {
  return body && !body->IsEmpty() && body->IsStrictlyValid();
}

// Steps 18 and 19: the prism through the records cut by the ground column, the regular prism
// where that gives no valid solid.
CBody* CutPrismByColumn(const RegularRecordContext& regular, const CBrepBody& clipped,
                        CBooleanOperate& op, DitchSectionRow& list) {
  const double d = clipped.Box().Diagonal();
  CBody* column = MakeGroundColumn(&clipped, {0, 0, 0}, {0, 0, -d});
  ScopeGuard releaseColumn([&] { ReleaseObject(column); });
  LiftBuriedTopCorners(list, column, clipped);

  DropRedundantRecords(list);
  CBrepBody* prism = BuildStationPrism(list);
  ScopeGuard releasePrism([&] { ReleaseObject(prism); });
  CBody* result = op.Intersect(prism, column, nullptr);
  if (IsAcceptedDitch(result)) return result;
  ReleaseAndForget(result);

  CBrepBody* alt = BuildRegularPrism(list, regular);
  ScopeGuard releaseAlt([&] { ReleaseObject(alt); });
  result = op.Intersect(alt, column, nullptr);
  // The fallback's result must pass the same check: never a body that fails its own check.
  if (IsAcceptedDitch(result)) return result;
  ReleaseObject(result);
  return nullptr;
}

}  // namespace

CBody* GArchiBodyBuilder::SingleDitch(CBrepBody* ground, const CVec2<double>& start,
                                      const CVec2<double>& end, double depth, double coreWidth,
                                      double topMargin, double bottomMargin, double sampleStep,
                                      double tolerance, double /*reserved*/) {
  if (!ground || !IsModelPoint(start) || !IsModelPoint(end)) return nullptr;
  // The squared length against the linear tolerance: closer than sqrt(g_DistEpsilon).
  if (DoubleIsEqual((start - end).SquareLength(), 0.0, g_DistEpsilon)) return nullptr;
  // The tolerance is the buckets' cell and the Booleans' distance: it must be usable.
  if (!SectionPointBuckets::IsUsableTolerance(tolerance)) return nullptr;

  const StationDitchCall call{start,     end,          depth,      coreWidth,
                              topMargin, bottomMargin, sampleStep, tolerance};
  CBrepBody* clipped = ClipBodyToStrip(start, end, ground->Clone(), call.W());
  ScopeGuard releaseClipped([&] { ReleaseObject(clipped); });
  if (!clipped || clipped->IsEmpty()) return nullptr;

  const double length = (end - start).Length();
  StationContext axis{start, {0, 0}};
  if (length >= DBL_EPSILON) axis.u = (end - start) * (1 / length);
  CBooleanOperate op(true, true, true, true);
  op.SetDistEpsilon(tolerance);
  SectionPointBuckets buckets(tolerance);
  const CBox3<double> groundBox = ground->Box();

  DitchSectionRow list = GatherRecords(call, axis, *clipped, groundBox, op, buckets);
  if (list.size() < 2) return nullptr;

  const RegularRecordContext regular{axis.N(), call.W(), topMargin, bottomMargin, depth};
  RepairRecords(regular, axis, buckets, list);
  const EndExtensionContext ends{axis, end, length, clipped->Box(), groundBox};
  ShapeStationRecords(regular, ends, list);
  return CutPrismByColumn(regular, *clipped, op, list);
}

}  // namespace ormo
