// GPavement::RemoveSharpCorner: the parts of the pavement's offsets that run beyond a cap.
//
// Where the centre line turns sharply near an end, the offset on the inside of the turn starts
// (or ends) behind the cap: its first curves run backwards out of the pavement before they turn
// into it. Those curves, up to and including the one that crosses the cap line, are removed,
// and what remains is joined to the cap's edge point by a line.
#include "ormo/frame.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/road.h"
#include "road/pavement.h"
#include "road/smoothing.h"

namespace ormo {

namespace {

// One end of an offset list and the cap edge point it should reach. A backward corner is the
// end of its list (walked from the last curve), a forward one its start.
struct ListCorner {
  CCoedgeList* list = nullptr;
  bool backward = false;
  const CLine2d* cap = nullptr;  // the cap line the list's curves are compared with
  CVec2<double> capPoint;        // the edge point the list joins
  CVec2<double> sideFrom;        // the side drawn as one line when nothing of the list remains
  CVec2<double> sideTo;
  bool remembered = false;   // the list end and the cap point were apart at the start
  CVec2<double> connecting;  // from the list end to the cap point (backward), or reverse
};

CVec2<double> CornerPoint(const ListCorner& c) {
  return c.backward ? c.list->EndPoint() : c.list->StartPoint();
}

// The list's unit tangent at the corner's end.
CVec2<double> CornerTangent(const ListCorner& c) {
  const CCurve2d* curve = c.list->GetCurve(c.backward ? c.list->CoedgeCount() - 1 : 0);
  CVec2<double> t = c.backward ? curve->EndVt() : curve->StartVt();
  CVec2Normalize(t, kShortVector);
  return t;
}

int Position(const CLine2d& cap, const CVec2<double>& p) {
  return cap.CalPtPosition(p, g_DistEpsilon);
}

// Backward walk from the last curve: curves running outside (start outside or on, end outside)
// are marked and the walk goes on; the curve coming from inside (start inside, end outside or
// on) is marked and ends it; others are passed over. Returns the first index to remove (the
// count when nothing is marked). Everything from there on is removed, so that the list stays
// connected even where a curve lying on the cap line was passed over between marked ones.
int BackwardCut(const CCoedgeList& list, const CLine2d& cap) {
  const int n = list.CoedgeCount();
  int cut = n;
  for (int i = n - 1; i >= 0; --i) {
    const CCurve2d* curve = list.GetCurve(i);
    const int s = Position(cap, curve->StartPoint()), e = Position(cap, curve->EndPoint());
    if (s <= 0 && e < 0) {
      cut = i;
    } else if (s > 0 && e <= 0) {
      cut = i;
      break;
    }
  }
  return cut;
}

// Forward walk from the first curve, the mirror of BackwardCut: returns the number of curves to
// remove from the front (0 when nothing is marked).
int ForwardCut(const CCoedgeList& list, const CLine2d& cap) {
  const int n = list.CoedgeCount();
  int cut = 0;
  for (int i = 0; i < n; ++i) {
    const CCurve2d* curve = list.GetCurve(i);
    const int s = Position(cap, curve->StartPoint()), e = Position(cap, curve->EndPoint());
    if (s < 0 && e <= 0) {
      cut = i + 1;
    } else if (s <= 0 && e > 0) {
      cut = i + 1;
      break;
    }
  }
  return cut;
}

// Removes the curves beyond the cap at one corner and joins the rest to the cap point, or
// draws the side as one line when nothing remains.
void CutCorner(const ListCorner& c) {
  CCoedgeList* list = c.list;
  if (c.backward) {
    // Descending, so that the indices still to delete do not move.
    for (int i = list->CoedgeCount() - 1, cut = BackwardCut(*list, *c.cap); i >= cut; --i)
      list->DeleteCoedge(i);
  } else {
    for (int k = ForwardCut(*list, *c.cap); k > 0; --k) list->DeleteCoedge(0);
  }
  if (list->CoedgeCount() == 0) {
    AddNewCurve(list, new CLine2d(c.sideFrom, c.sideTo));
  } else if (c.backward) {
    AddNewCurve(list, new CLine2d(list->EndPoint(), c.capPoint));
  } else {
    CRefPtr<CCurve2d> line(new CLine2d(c.capPoint, list->StartPoint()));
    list->InsertCurve(0, line.Get(), false);
  }
}

}  // namespace

bool GPavement::RemoveSharpCorner(CCoedgeList*& leftList, CCoedgeList*& rightList,
                                  CLine2d* startCapLine, CLine2d* endCapLine) {
  if (!leftList || !rightList || !startCapLine || !endCapLine) return false;
  const CVec2<double> startLeft = startCapLine->StartPoint(), startRight = startCapLine->EndPoint();
  const CVec2<double> endRight = endCapLine->StartPoint(), endLeft = endCapLine->EndPoint();
  // A: the left list's end at the start cap; B: the right list's start there; C: the right
  // list's end at the end cap; D: the left list's start there.
  ListCorner corners[4] = {
      ListCorner{leftList, true, startCapLine, startLeft, endLeft, startLeft, false, {}},
      ListCorner{rightList, false, startCapLine, startRight, startRight, endRight, false, {}},
      ListCorner{rightList, true, endCapLine, endRight, startRight, endRight, false, {}},
      ListCorner{leftList, false, endCapLine, endLeft, endLeft, startLeft, false, {}},
  };
  // The connecting directions are taken before anything changes.
  for (ListCorner& c : corners) {
    if (c.list->CoedgeCount() == 0) continue;
    const CVec2<double> p = CornerPoint(c);
    if (PointsCoincide(p, c.capPoint)) continue;
    c.remembered = true;
    c.connecting = c.backward ? c.capPoint - p : p - c.capPoint;
  }
  // A corner is cut where the list leaves the pavement there: it runs away from its cap point
  // and ends outside the cap line or on it.
  for (const ListCorner& c : corners) {
    if (!c.remembered || c.list->CoedgeCount() == 0) continue;
    if (CornerTangent(c) * c.connecting >= 0) continue;
    if (Position(*c.cap, CornerPoint(c)) > 0) continue;
    CutCorner(c);
  }
  return true;
}

}  // namespace ormo
