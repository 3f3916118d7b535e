// GPavement::CreatePavement: the smoothed centre line offset to both sides and closed into the
// pavement outline, with straight caps across its ends.
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/road.h"
#include "road/pavement.h"
#include "road/smoothing.h"

namespace ormo {

void AddConnector(CCoedgeList* list, const CVec2<double>& from, const CVec2<double>& to) {
  if (!PointsCoincide(from, to)) AddNewCurve(list, new CLine2d(from, to));
}

void ReverseIfNegative(CPolygon* polygon) {
  if (polygon->Area() < 0) polygon->Reverse();
}

bool IsHandableOutline(const CPolygon& polygon) {
  return polygon.IsValid(0x3) && IsModelBox(polygon.Box());
}

namespace {

// The length tolerance (mm) of the offsetting of the pavement's sides.
constexpr double kSideOffsetTolerance = 0.0001;

using ListRef = CRefPtr<CCoedgeList>;

// The centre line can be offset: it has curves, each a curve within the modeling range.
bool IsModelCentreLine(const CCoedgeList* path) {
  if (!path || path->CoedgeCount() == 0) return false;
  for (int i = 0; i < path->CoedgeCount(); ++i)
    if (!IsModelCurve(path->GetCurve(i))) return false;
  return IsModelBox(path->Box());
}

// The offset of the centre line by distance (positive to the left), or null when the
// offsetting gives none or an empty list.
CCoedgeList* OffsetSide(CCoedgeList* centre, double distance) {
  CCoedgeList* side = nullptr;
  COffsetCoedgeMap* map =
      CoedgeListOffset(centre, side, distance, kOffsetConnectSharp, kSideOffsetTolerance);
  delete map;
  if (side && side->CoedgeCount() == 0) ReleaseAndForget(side);
  return side;
}

// The two cap lines across the centre line's ends (see pavement.h).
struct CapLines {
  CRefPtr<CLine2d> start;  // left edge point -> right edge point at P_s
  CRefPtr<CLine2d> end;    // right edge point -> left edge point at P_e
};

CapLines MakeCapLines(const CCoedgeList& centre, double leftWidth, double rightWidth) {
  const CCurve2d* first = centre.GetCurve(0);
  const CCurve2d* last = centre.GetCurve(centre.CoedgeCount() - 1);
  CVec2<double> ts = first->StartVt(), te = last->EndVt();
  CVec2Normalize(ts, kShortVector);
  CVec2Normalize(te, kShortVector);
  CapLines caps;
  caps.start.Assign(new CLine2d(first->StartPoint(), CVec2<double>(ts.y, -ts.x),
                                CInterval<double>(-leftWidth, rightWidth)));
  caps.end.Assign(new CLine2d(last->EndPoint(), CVec2<double>(-te.y, te.x),
                              CInterval<double>(-rightWidth, leftWidth)));
  return caps;
}

// The coedges on the caps of an assembled outline.
struct CapCoedges {
  CCoedge* start = nullptr;
  CCoedge* end = nullptr;
};

// Appends a coedge on a copy of the cap line and returns it.
CCoedge* AddCapCoedge(CLoop* loop, CLine2d& cap) {
  CRefPtr<CCoedge> coedge(new CCoedgeEx(&cap, true));
  loop->AddCoedge(coedge.Get());
  return coedge.Get();
}

// Appends a copy of list.
void AddListCopy(CLoop* loop, const CCoedgeList& list) {
  ListRef copy(list.Clone());
  loop->AddCoedgeList(copy.Get());
}

// The one crossing of the two cap lines, when they cross in exactly one point: its parameters
// on the start (t1) and the end cap line (t2).
bool CapsCross(const CLine2d& start, const CLine2d& end, double& t1, double& t2) {
  CCurvCurvIntersector intersector;
  intersector.SetDistEpsilon(g_DistEpsilon);
  CCurvCurvInt* crossings = nullptr;
  intersector.Intersect(&start, &end, &crossings);
  ScopeGuard clear([&] { CCurvCurvIntersector::ClearCurvCurvInt(crossings); });
  if (!crossings || crossings->next || crossings->kind != 0) return false;
  t1 = crossings->t1;
  t2 = crossings->t2;
  return true;
}

// The loop between two caps: start cap, right list, end cap, left list (already reversed), each
// gap closed by a connector. Where the caps cross, they are cut at the crossing and joined
// there, and the list on the side of the crossing is left out.
CapCoedges AssembleBetweenCaps(CLoop* loop, const CapLines& caps, const CVec2<double>& centreStart,
                               const CCoedgeList& right, const CCoedgeList& left) {
  CLine2d& start = *caps.start.Get();
  CLine2d& end = *caps.end.Get();
  CapCoedges coedges;
  double t1 = 0, t2 = 0;
  if (!CapsCross(start, end, t1, t2)) {
    coedges.start = AddCapCoedge(loop, start);
    AddConnector(loop, start.EndPoint(), right.StartPoint());
    AddListCopy(loop, right);
    AddConnector(loop, right.EndPoint(), end.StartPoint());
    coedges.end = AddCapCoedge(loop, end);
    AddConnector(loop, end.EndPoint(), left.StartPoint());
    AddListCopy(loop, left);
    AddConnector(loop, left.EndPoint(), start.StartPoint());
    return coedges;
  }
  const double tc = start.GetNearestT(centreStart, g_DistEpsilon);
  if (t1 > tc) {
    // The crossing lies on the right half: the caps meet there and the left side closes.
    start.SetEndT(t1);
    end.SetStartT(t2);
    coedges.start = AddCapCoedge(loop, start);
    coedges.end = AddCapCoedge(loop, end);
    AddConnector(loop, end.EndPoint(), left.StartPoint());
    AddListCopy(loop, left);
    AddConnector(loop, left.EndPoint(), start.StartPoint());
  } else {
    start.SetStartT(t1);
    end.SetEndT(t2);
    coedges.start = AddCapCoedge(loop, start);
    AddConnector(loop, start.EndPoint(), right.StartPoint());
    AddListCopy(loop, right);
    AddConnector(loop, right.EndPoint(), end.StartPoint());
    coedges.end = AddCapCoedge(loop, end);
  }
  return coedges;
}

// Hands the assembled outline out, or releases it when it cannot be handed out: the caps are
// written only with a polygon.
CPolygon* HandOut(CPolygon*& polygon, const CapCoedges& caps, CCoedge** startCap,
                  CCoedge** endCap) {
  if (!polygon || !IsHandableOutline(*polygon)) {
    ReleaseAndForget(polygon);
    return nullptr;
  }
  if (startCap && caps.start) *startCap = caps.start;
  if (endCap && caps.end) *endCap = caps.end;
  CPolygon* result = polygon;
  polygon = nullptr;
  return result;
}

}  // namespace

CPolygon* GPavement::CreatePavement(CCoedge** startCap, CCoedge** endCap) {
  if (!IsModelCentreLine(m_path)) return nullptr;
  ListRef copy(m_path->Clone());
  CCoedgeList* smoothedOut = nullptr;
  // A coedge without a curve is the only refusal of the smoothing: there is nothing to offset.
  if (!Smooth(copy.Get(), &smoothedOut) || !smoothedOut) return nullptr;
  ListRef smoothed(smoothedOut);
  if (smoothed->CoedgeCount() == 0) return nullptr;
  smoothed->CalDistEpsilon();

  ListRef right(OffsetSide(smoothed.Get(), -m_rightWidth));
  ListRef left(OffsetSide(smoothed.Get(), m_leftWidth));
  if (!right && !left) return nullptr;

  CPolygon* polygon = nullptr;
  ScopeGuard releasePolygon([&] { ReleaseObject(polygon); });
  CapCoedges caps;
  if (IsClosedPath()) {
    polygon = GetConnectedPathPavement(right.Get(), left.Get());
  } else if (!right || !left) {
    CCoedgeList* survivor = right ? right.Get() : left.Get();
    polygon =
        IsOnePathDegeneratePavement(smoothed.Get(), nullptr, survivor, &caps.start, &caps.end);
  } else {
    CapLines lines = MakeCapLines(*smoothed, m_leftWidth, m_rightWidth);
    polygon = new CPolygon();
    CRefPtr<CLoop> loop(new CLoop());
    left->Reverse();
    CCoedgeList* leftList = left.Get();
    CCoedgeList* rightList = right.Get();
    RemoveSharpCorner(leftList, rightList, lines.start.Get(), lines.end.Get());
    caps = AssembleBetweenCaps(loop.Get(), lines, smoothed->StartPoint(), *rightList, *leftList);
    polygon->AddLoop(loop.Get(), true);
    ReverseIfNegative(polygon);
  }
  return HandOut(polygon, caps, startCap, endCap);
}

}  // namespace ormo
