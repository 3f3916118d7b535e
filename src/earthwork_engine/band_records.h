#pragma once

// The records a band of the slope engine works on: coedge keys, the classification of a band's
// coedges, the surface tables, the corner and cross records of the corner builders and the
// numbering tables of the band assembly. Members of SlopeEngine (slope_engine.h) fill and read
// them; the meaning of each field is given where it is declared.

#include <map>
#include <utility>
#include <vector>

#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/referenced.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

class CSurface;

// (loop index, coedge index within the loop), ordered by loop, then coedge.
using CoedgeKey = std::pair<int, int>;
using CoedgeKeyMap = std::map<CoedgeKey, CoedgeKey>;

// The key of no coedge.
inline constexpr CoedgeKey kNoCoedge{-1, -1};

// The classification of one coedge of a band's bottom polygon: the event at its start vertex
// and the event on the coedge itself. The values are the kCorner... and kEdge... constants.
struct BandCoedgeState {
  int cornerKind = 0;
  int edgeKind = 0;
};
using CoedgeStateMap = std::map<CoedgeKey, BandCoedgeState>;

// cornerKind
// The coedge or its predecessor has no image, or a coedge with a band coedge lies between
// their images.
inline constexpr int kCornerLost = -1;
// The images are neighbours in the top polygon (and every case not named below).
inline constexpr int kCornerKept = 0;
// One new top coedge without a band coedge lies between the images (cornerPartners: it).
inline constexpr int kCornerInserted = 1;
// The start vertex runs into the inside of another coedge of its loop, which splits in two
// (cornerPartners: that coedge).
inline constexpr int kCornerOnSplitEdge = 2;
// The coedge changes between full circle and open arc, or the start vertex touches another
// coedge of its loop near one of its ends.
inline constexpr int kCornerTouch = 4;

// edgeKind
inline constexpr int kEdgeKept = 0;          // an image, no event
inline constexpr int kEdgeVanishes = 1;      // no image: the face closes inside the band
inline constexpr int kEdgeReversed = 2;      // a line whose image runs the opposite way
inline constexpr int kEdgeSplit = 3;         // two top pieces (splitPieces; touchPartners)
inline constexpr int kEdgeCircleChange = 6;  // exactly one of curve and image a full circle

// Surfaces of a band keyed by bottom coedge; the table owns them (StoreSurface,
// ReleaseSurfaceTable).
using SurfaceTable = std::map<CoedgeKey, CSurface*>;

// The three curves of one corner edge between two surfaces S1 and S2: the space curve and its
// parameter curves in the (u, v) of S1 and of S2. Counted references: the holder owns them,
// copies share them, and whatever is not handed on is released with the holder.
struct CornerEdgeCurves {
  CRefPtr<CCurve3d> curve;
  CRefPtr<CCurve2d> pcurve1;
  CRefPtr<CCurve2d> pcurve2;

  // All three present.
  bool IsComplete() const { return curve && pcurve1 && pcurve2; }
  // Reverses the three together (each runs the other way over the same points).
  void Reverse();
  // Takes new objects (the holder releases them).
  void Set(CCurve3d* c, CCurve2d* p1, CCurve2d* p2);
  void Reset();
};

// A corner edge of a band, filed under the bottom coedge at whose start vertex the corner lies:
// its parameter curves on the face of keyA and on the face of keyB, and its space curve. At the
// start of coedge k, keyA is the coedge before k and keyB is k; a seam of one surface has
// keyA = keyB, pcurveA on u = EndU and pcurveB on u = StartU. The record owns its curves
// (counted references, shared by copies).
struct cornerEdgeInfo {
  CRefPtr<CCurve2d> pcurveA;
  CRefPtr<CCurve2d> pcurveB;
  CoedgeKey keyA;
  CoedgeKey keyB;
  CRefPtr<CCurve3d> curve;
};

// An edge between the side face of the key's coedge and the side face of another coedge (one
// that splits): tagA 0 when it starts at the key's start vertex, 2 at its end vertex, 3 when
// the key's coedge splits itself; tagB 3 (the other coedge splits). pcurveA lies on the key's
// side surface, pcurveB on the other's.
struct crossEdgeInfo {
  int tagA = 0;
  int tagB = 0;
  CRefPtr<CCurve2d> pcurveA;
  CRefPtr<CCurve2d> pcurveB;
  CRefPtr<CCurve3d> curve;
};

// The corner tables of a band. Records under one key keep their order of insertion, which is
// part of what the face and edge step relies on.
using CornerRecordMap = std::multimap<CoedgeKey, cornerEdgeInfo>;
// The two edges that bound an extra face: first the one with the face before it, then the one
// with the face after it.
using CornerPairMap = std::multimap<CoedgeKey, std::pair<cornerEdgeInfo, cornerEdgeInfo>>;
// (key, other coedge), ordered over the four ints.
using CrossKey = std::pair<CoedgeKey, CoedgeKey>;
using CrossRecordMap = std::multimap<CrossKey, crossEdgeInfo>;

// -----------------------------------------------------------------------------------------------
// Tables of the band assembly
//
// The body is built bottom-up in one pass, its faces and edges numbered in creation order, and
// steps name faces and edges by number before they exist (see the band assembly's members).

// Face numbers, edge numbers, loop positions and counts keyed by coedge; a key without an entry
// reads as 0.
using CoedgeNumberMap = std::map<CoedgeKey, int>;
// Several edge numbers under one key, in insertion order.
using CoedgeNumberMultimap = std::multimap<CoedgeKey, int>;

// An edge of the body with its parameter curve on one face. The entry owns the pcurve (a
// counted reference); a loop is given a clone of it, never the entry's own.
struct PcurveEntry {
  int edge = 0;
  CRefPtr<CCurve2d> pcurve;
};
using PcurveMap = std::map<CoedgeKey, PcurveEntry>;
// The pieces of one side of a face, in insertion order under each key.
using PcurveChainMap = std::multimap<CoedgeKey, PcurveEntry>;

// The tables of one band, keyed by coedge of the band's bottom polygon unless said otherwise.
// They own what they hold: the surfaces are released by the destructor, curves and pcurves
// through their counted references, also while an exception passes.
struct BandTables {
  BandTables() = default;
  BandTables(const BandTables&) = delete;
  BandTables& operator=(const BandTables&) = delete;
  ~BandTables();

  CoedgeStateMap coedgeStates;
  SurfaceTable sideSurfaces;   // the surface of each coedge's side face
  SurfaceTable extraSurfaces;  // the surface of an extra face in front of a coedge
  CornerRecordMap cornerRecords;
  CornerPairMap cornerPairs;
  CrossRecordMap crossRecords;
  CoedgeNumberMap sideFaces;          // face of each coedge
  CoedgeNumberMap extraFaces;         // extra face in front of a coedge
  CoedgeNumberMap cornerPieceCounts;  // J: pieces of a side face's left chain
  CoedgeNumberMap bottomEdges;        // bottom edge of each coedge
  PcurveMap bottomPcurves;            // the bottom edge's pcurve on the side surface
  CoedgeNumberMultimap cornerEdges;   // corner edges made at each coedge
  PcurveChainMap leftChains;          // edges at a side face's start vertex
  PcurveChainMap rightChains;         // edges at its end vertex
  PcurveChainMap topPieces;           // top of a split coedge's face
  PcurveMap extraLeft;                // extra face: the edge with the face before it
  PcurveMap extraRight;               // extra face: the edge with the face after it
  CoedgeNumberMap topEdgeNumbers;     // keyed by top-polygon coedge: its predicted top edge
  CoedgeNumberMap topEdges;           // the predicted top edge above each coedge
  CoedgeNumberMap newCoedgeTopEdges;  // the top edge of an inserted coedge, by its corner
  // The band's first face: the gap below has its N faces, in coedge order, just before it.
  int firstFace = 0;
};

}  // namespace ormo
