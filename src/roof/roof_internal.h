#pragma once

// Shared tools of the roof builder (include/ormo/roof.h) and the offset-shell generator.
//
// File map of src/roof/:
//   roof_builder.cpp      construction, CreateRoof, special cases, placement, release
//   roof_flat_circle.cpp  the flat roof and the single-circle roof
//   roof_validation.cpp   angle signs, fascia extremes, slope arrows, input checks, completeness
//   roof_rings.cpp        height offset of the footprint, skeleton rings, engine hand-off
//   roof_shell.cpp        the top shell from the skeleton faces
//   roof_cone.cpp         sloped arc edges as single cone faces (hole tracing, cone, joining)
//   roof_cone_stitch.cpp  the neighbours of an arc's hole cut along the cone, the cone loop
//   roof_cone_loop.cpp    the cone loop ordered, closed and installed
//   roof_cone_shell.cpp   the shell mended around a stitched cone
//   roof_gables.cpp       gable faces out of the shell; inner loops of vertical edges cut out
//   roof_heights.cpp      lowered edges run on down their slopes; raised roofs cut to the footprint
//   roof_names.cpp        stored names and the naming passes
//   roof_coedges.cpp      making consecutive coedges meet; curve tests
//   roof_updates.cpp      edge curves, coedge curves and surface ranges kept in agreement
//   roof_offset_shell.cpp CRoofOffsetShell: the underside of the slab
//   roof_face_int.cpp     moved faces of the underside trimmed along their neighbours' surfaces
//   roof_collapsed.cpp    collapsed edges and straightened corners of the underside
//   roof_crossings.cpp    underside faces whose loop crosses itself, split
//   roof_open_edges.cpp   steps of the underside closed at open edges
//   roof_supply.cpp       supply faces at the steps of the underside
//   roof_loops.cpp        ordered open boundaries, zero-fascia body, mirror
//   roof_walls.cpp        side walls between the shells
//   roof_body.cpp         the slab by eave cut mode, eave cuts
//
// Lengths in mm, angles in radians. Curves and surfaces returned by the tools are new objects
// owned by the caller (released with Free()).

#include <vector>

#include "ormo/kernel/value_types.h"
#include "ormo/roof.h"

namespace ormo {

class CArc2d;
class CCurve2d;
class CCurve3d;
class CEdge;
class CFace;
class CPlane;
class CBevel;
class CCylinder;
struct ssFace;

// The property key of the stored names.
extern const char16_t kRoofNameKey[];

// ---- Curve tests and connection tools (roof_coedges.cpp) ----

// Length by which two curves are extended so that they reach each other: g / s + 0.0001 with g
// the gap from a's end to b's start and s the sine between the end tangents, floored at 0.01;
// 1e-12 when the curves already touch.
double CalcExtendLength(CCurve2d* a, CCurve2d* b);
// The same without the touching case (the form used inside the connection tools).
double ExtendLengthOf(CCurve2d* a, CCurve2d* b);
// p lies on c: its nearest parameter within tol of the range, its distance to the curve
// below tol relative to the curve's length (absolute for a curve of zero length).
bool isPointOnCurve2d(const CVec2<double>& p, CCurve2d* c, double tol);
bool isPointOnCurve3d(const CVec3<double>& p, CCurve3d* c, double tol);
// True when an arc bulges to the right of its chord from start to end (out of a counter-clockwise
// outer loop): its cone has its apex above.
bool ArcTurnsConvex(const CCurve2d* arc);
// A copy of a face's surface grown by d: a plane on all four sides, a cone along its base circle
// (within one turn); null for other surfaces.
CSurface* GrowFaceSurface(const CFace* face, double d);
// Whether any face of the body lies on a surface other than a plane (roof_offset_shell.cpp).
bool HasCurvedFace(const CBrepBody* body);
// b turns counter-clockwise from a where they meet.
bool isLeftTurn(CCurve2d* a, CCurve2d* b);
// The directions of a and b where they meet make at most a right angle.
bool isSameDirection(CCurve2d* a, CCurve2d* b);
// Reverses cur when it runs against its neighbours prev and next; false when the extended
// copies do not cross.
bool correctCurveDirection(CCurve2d* prev, CCurve2d* cur, CCurve2d* next);
// Ends a's curve and starts b's at their crossing; with several crossings the one nearest a's
// end parameter (flag true) or b's start parameter (flag false). inPlace false extends copies
// and sets them only on success.
bool ConnectCoedgeCurves(CCoedge* a, CCoedge* b, bool flag, bool inPlace);
// Trims both curves to their only crossing point; an overlap passes unchanged when inPlace.
bool ConnectCoedgesWithoutExtension(CCoedge* a, CCoedge* b, bool inPlace);

// ---- The top shell (roof_shell.cpp) ----

// Chains a skeleton face's boundary segments (in no order or direction) into a closed point
// list, the first point repeated at the end; false when they do not close.
bool SkeletonFaceToPoints(double eps, const ssFace* face, std::vector<CVec3<double>>& points);

// ---- Surface ranges and face updates (roof_updates.cpp) ----

// A new surface of the same kind whose range is lengthened on the given side (1 U start, 2 U
// end, 3 V start, 4 V end, 5 all; 0 a copy); null for another kind, a null surface or a bad
// option. Cones stop at their apex, and their base curves stay within one turn.
CSurface* ExtendSurfaceRange(CSurface* surface, int option, double length);
CSurface* ExtendPlaneRange(CPlane* plane, int option, double length);
CSurface* ExtendCylinderRange(CCylinder* cylinder, int option, double length);
CSurface* ExtendConeRange(CBevel* cone, int option, double length);
CInterval<double> GrowWithinTurn(CInterval<double> range, double turn, double before, double after);
// Grows the face's surface range to cover its coedges.
void updateFaceSurface(CFace*& face);
void updateFaceSurfaces(CBrepBody*& body);
// updateFaceSurface, then cuts the range down to the face's (u, v) box.
void ShrinkFaceSurface(CFace* face);
// The edge curve of the coedge rebuilt as the image of its pcurve on its face's surface, kept
// in the old curve's direction.
void RebuildEdgeFromCoedge(CCoedgeEx* coedge);
// The same, with the direction judged by the start tangents of the new and the old curve (the
// form the offset shell and the zero-fascia cut use).
void RebuildEdgeByImage(CCoedgeEx* coedge);
// The coedge of side 0 of the edge, else that of side 1; null for an edge without one.
CCoedgeEx* SomeCoedge(CEdge* edge);

// ---- Supply faces (roof_supply.cpp) ----

// The name of a supply face: of kind RoofFaceSupply, or the plumb step's RoofFaceSide without a
// footprint edge.
bool IsSupplyFaceName(const roofFaceName& name);

// ---- Side walls (roof_walls.cpp) ----

// The wall surface over an arc top edge T and its partner O (plane curves over arcs), with the
// underside's steps P and N beside it (either may be null): a vertical cylinder when the radii
// agree, the cone square to T's slope cone when they differ. Null for other curves.
CSurface* ArcWallSurface(CEdge* O, CEdge* T, CEdge* P, CEdge* N, double thickness, double eps);
// The plan of the curve's ends and middle lies on the circle of the arc, within eps.
bool LiesOnCircle(const CArc2d* circle, const CCurve3d* curve, double eps);
// The wall over a piece of an arc eave that runs down the arc's circle (the joint that a height
// step bends onto the arc eave's cylinder, a plane curve over an ellipse in the lowered slope's
// plane, on both shells): the vertical cylinder over the footprint arc's circle, its directrix
// the circle's arc under the underside piece O, turned as the level piece's wall. Null when O or
// T leaves the circle.
CSurface* SteppedArcWallSurface(const CArc2d* circle, CEdge* O, CEdge* T, double eps);

// ---- The underside of the slab (roof_offset_shell.cpp, roof_face_int.cpp, roof_collapsed.cpp,
// roof_crossings.cpp, roof_open_edges.cpp) ----

// On a marked face, the coedges before and after a coedge whose edge was deleted.
struct CollapseRecord {
  CFace* face = nullptr;
  CCoedgeEx* before = nullptr;
  CCoedgeEx* after = nullptr;
};

// A face split at a coedge c that crosses its own loop: T and tw are the face across c and c's
// twin; per region its face and closing coedge, the crossed face and c itself last.
struct CrossingRecord {
  CFace* T = nullptr;
  CCoedgeEx* tw = nullptr;
  std::vector<CFace*> faces;
  std::vector<CCoedgeEx*> pieces;
};

// The curve's range runs backwards (its end parameter below its start).
bool IsInverted(const CCurve2d* c);
// An enlarged copy of a face surface for a connection through surfaces: a plane by
// max(t / cos(tilt) + 1, ext), raising ext (by ext alone when `fixed`); a cone's base arc by
// 1.5 ext on both sides and, with widenV, its v range by t / cos + 1.
CSurface* EnlargedFaceSurface(CSurface* s, double thickness, bool widenV, double& ext, bool fixed);
// The curve of x's face against o, trimmed at its outer end (its start when `start`) against
// x's outer neighbour; null when the surfaces miss.
CCurve2d* FaceIntersectionCurve(CCoedgeEx* x, CSurface* o, double thickness, bool widenV,
                                double& ext, bool start);
// First-step extension of a connection of a and b through surfaces.
double ConnectionExtension(CCoedge* a, CCoedge* b, bool flag);
// Stores on a new edge the default name with its own index as serial and the given kind.
void WriteOwnEdgeName(CEdge* edge, int index, RoofEdgeType type);
// The two edges have the same two end points, in either order (within g_DistEpsilon).
bool EdgesHaveSameEnds(const CEdge* a, const CEdge* b);
// -1 when a's edge placed on its face runs higher (its lower end) than b's on its face, 1 when
// lower, 0 when the faces have one slope or the heights agree.
int CompareLowerEdges(CCoedgeEx* a, CCoedgeEx* b);

// Builds the offset shell of one top shell; one object serves one genOffsetShell call.
class CRoofOffsetShell {
 public:
  CRoofOffsetShell() = default;
  ~CRoofOffsetShell();
  CRoofOffsetShell(const CRoofOffsetShell&) = delete;
  CRoofOffsetShell& operator=(const CRoofOffsetShell&) = delete;

  // The new offset shell (owned by the caller) or null.
  CBrepBody* genOffsetShell(CBrepBody* shell, double thickness, int squareCut);

  CBrepBody* genOffsetShellPlumb();
  CBrepBody* genOffsetShellSquare();
  bool offsetFaces(std::vector<bool>& moved);
  // Faces of another vertical offset are trimmed again against their neighbours; false when
  // a moved face's coedges cannot be joined again.
  bool trimMovedFaces(std::vector<bool>& moved);
  // Every coedge with a twin of a moved face takes the intersection curve of the two
  // surfaces and is joined with its neighbours; touched marks the faces whose boundary changed.
  bool updateCoedgesByFaceInt(std::vector<bool>& moved, std::vector<bool>& touched);
  bool connectCoesByFaceIntEx(CCoedgeEx* a, CCoedgeEx* b, bool flag);
  void calIntCurve(CCoedgeEx* c, CCurve2d** onFace, CCurve2d** onTwinFace);
  // |t| tan(phi / 2) + 0.0001, phi the angle between the faces' outward normals at the coedges.
  double CalcOffsetExtendLength(CFace* f1, CFace* f2, CCoedge* c1, CCoedge* c2);
  // Edges that shrank away on the marked faces, and corners that straightened out.
  void handleCollapsedEdges(std::vector<bool>& marks);
  void removeCollapsedEdges(CFace* face, std::vector<CollapseRecord>& records);
  void handleCorners(std::vector<bool>& marks);
  // Faces whose outer loop crosses itself are split into one face per region.
  void handleEdgeCrossings();
  void insertCrossingEdges(std::vector<CrossingRecord>& records);
  // Open edges ending short of or past their neighbour get a join on the neighbour face.
  void closeOpenEdges();
  bool connectCoesByCurveInt(CCoedge* a, CCoedge* b, bool flag);
  bool connectCoesWithoutExtCopy(CCoedge* a, CCoedge* b);
  // The edge curve of the coedge rebuilt from its pcurve's image (RebuildEdgeFromCoedge).
  void updateEdgeCurveByImage(CCoedgeEx*& coedge);
  // Edges of the moved faces whose coedges shrank below the tolerance are deleted, and the
  // loops of those faces and of the faces across them are repaired and their edges rebuilt.
  void updateFaceEdges(std::vector<bool>& moved);
  // Square re-cut of one boundary edge of the offset shell against its top edge.
  void squareCutPair(int offsetEdge, int topEdge);
  bool hasMovedFaces() const;

  const std::vector<long long>& faceOffsets() const { return m_faceOffsets; }

  // Steps of the re-trimming (roof_face_int.cpp, roof_collapsed.cpp, roof_open_edges.cpp,
  // roof_crossings.cpp).
  CSurface* EnlargedCopy(CSurface* s, double& ext, bool fixed);
  bool ReconnectBothSides(CCoedgeEx* c);
  CCurve2d* TopCurve(CCoedgeEx* c);
  void straightenCorner(CFace* face, CCoedgeEx* c);
  CSurface* VerticalCut(CEdge* edge, CFace* face, const CVec3<double>& p, const CVec3<double>& d);
  void joinAtOpenEdge(CCoedgeEx* c, CCoedgeEx* tw, bool before);
  bool splitAtCrossing(CFace* face, CCoedgeEx* c, std::vector<CCoedgeEx*>& crossing,
                       std::vector<CrossingRecord>& records);

  long long commonOffset() const { return m_commonOffset; }

  CBrepBody* m_topShell = nullptr;     // own copy; released by the destructor
  CBrepBody* m_offsetShell = nullptr;  // handed to the caller
  double m_thickness = 0;
  int m_squareCut = 0;
  std::vector<long long> m_faceOffsets;  // vertical offset per face, units of 1e-5 mm, <= 0
  long long m_commonOffset = 0;
};

// The most frequent value; among equally frequent values the one whose last occurrence comes
// latest. 0 for an empty list.
long long CommonOffsetOf(const std::vector<long long>& values);
// Vertical offset of a face's underside in units of 1e-5 mm: trunc(-100000 t / cos(tilt)),
// computed in 64 bits: a thick slab on a steep face leaves the int32 range.
long long FaceOffsetUnits(double thickness, double cosTilt);

}  // namespace ormo
