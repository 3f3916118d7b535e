#pragma once

// Pipe fittings: the solid body that joins the pipes meeting at one fitting.
//
// The model. Each pipe that meets the fitting is one flow segment: a planar cross-section (loop
// 0 of a polygon, counter-clockwise, in the section's own (x, y)), the pipe's path (its axis
// curve in space), the anchor (the point of the section that sits on the path), the reference
// direction (the section's y axis in space at the connection end; its x axis is refDir x path
// tangent) and the connection type, which says which end of the path meets the fitting and
// whether the fitting computes the shrink distance or takes the given one:
//   0 the path's start meets the fitting, distance computed;  1 its end, computed;
//   2 its start, distance given;                               3 its end, given.
// The shrink distance is measured along the path's parameter from the connection end: the
// fitting body ends there and the straight pipe begins (the host shortens the pipe by it).
// Head 0 is the main head; the fitting is the joint of head 0 with each other (branch) head.
// A joint moves both section planes back by their shrink distances, turns both sections to a
// common axis, pairs their curves and spans one transition surface across each pair: the body
// has the main section as one cap, the branch section as the other and one side face per pair.
//
// Shrink distances. Two pipes that continue in one line shrink by half of a common length
// less half of the gap between them: half = (1.5 |size difference| + base) / 2, base = twice
// the larger section size, or 200 mm for a fitting of two plain heads whose branch segment has
// scaleBySize false. Pipes that turn are stepped back in the plane of their paths, each by a
// tenth of the other's joint length (length factor x section size) at a time, until their
// sections are clear of each other and stand (1 + cos turn) x the larger joint length apart;
// a joint length of 0 (length factor 0) gives them no step, and the fitting is null.
//
// Sections and transitions. Any two sections are paired curve by curve (rectangles side by
// side). transitionType 0 spans ruled surfaces; any other value, and any two sections in one
// plane (a U-bend), a cubic transition that leaves the main section along its normal and
// arrives along the branch normal.
//
// Fittings of three or more heads merge the joints of head 0 with every other head and fill
// the main pipe between the smallest and the largest main shrink distance; GetShrinkDis(0) is
// the largest. A refrigerant (twin) segment is a pair of tubes of radius 5 mm, centred 7.5 mm
// either side of its path, with size and joint length 25 mm; a fitting of twin heads is two
// tube fittings side by side (one body of two lumps).
//
// Units: mm. Ownership: the builder and the segments clone what they are given; a fitting is a
// new body owned by the caller (released with Free()). Failure is a null body; nothing is
// thrown: an exception raised while one joint is built gives a null fitting. Not copyable.

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "ormo/export.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

class CBody;
class CBrepBody;
class CCurve3d;
class CPolygon;
class GPipeHead;
struct CPipeBodyRecognizeTestAccess;

// One flow segment of a pipe fitting, as the fitting builder and the recognition of stored
// fittings read it. Owns its section and path (released with Free() by the destructor).
struct ORMO_API CPipeConstructParam {
  // The defaults below.
  CPipeConstructParam();
  // Stores clones of section and path; a null section or path leaves that field null.
  CPipeConstructParam(const CPolygon* section, const CVec2<double>& anchor, const CCurve3d* path,
                      const CVec3<double>& refDir, int connectType, double shrinkDis,
                      double lengthFactor, bool scaleBySize);
  ~CPipeConstructParam();
  CPipeConstructParam(const CPipeConstructParam&) = delete;
  CPipeConstructParam& operator=(const CPipeConstructParam&) = delete;

  // A new segment with the same values and fresh clones of the section and path that are set;
  // owned by the caller (delete).
  CPipeConstructParam* Clone() const;

  CPolygon* m_pSection = nullptr;  // the cross-section; only loop 0 is read
  CVec2<double> m_anchor;          // the section point placed on the path; (0, 0)
  CCurve3d* m_pPath = nullptr;     // the pipe's axis
  CVec3<double> m_refDir;          // the section's y axis at the connection end; (0, 0, 0)
  int m_connectType = -1;          // 0 ... 3 as above; -1 not set
  double m_shrinkDis = 0;          // mm, used by types 2 and 3
  double m_lengthFactor = 0;       // joint length = factor x section size
  bool m_scaleBySize = true;       // false: base 200 mm in a straight two-head fitting
};

// The fitting builder: add one flow segment per pipe, then CreatFlowFitting, then read the
// shrink distances. At most ten heads.
class ORMO_API GPipeBodyBuilder {
 public:
  static constexpr int kMaxHeads = 10;

  GPipeBodyBuilder();
  ~GPipeBodyBuilder();
  GPipeBodyBuilder(const GPipeBodyBuilder&) = delete;
  GPipeBodyBuilder& operator=(const GPipeBodyBuilder&) = delete;

  // Appends a plain head built from the values (clones of the section's loop 0 and the path).
  // No head is added for: an eleventh segment; a null section or path; a section whose loop 0
  // is missing, empty, open, clockwise or self-crossing, or outside the modeling range; a path
  // that is degenerate or has no tangent at the connection end; a refDir that is not finite,
  // of zero length or along that tangent; a connection type outside 0 ... 3; a shrink distance
  // or length factor that is not finite. refDir is used as its unit component across the
  // tangent.
  void AddFlowSegment(const CPolygon* section, const CVec2<double>& anchor, const CCurve3d* path,
                      const CVec3<double>& refDir, int connectType, double shrinkDis,
                      double lengthFactor, bool scaleBySize);
  // The same with length factor 1.
  void AddFlowSegment(const CPolygon* section, const CVec2<double>& anchor, const CCurve3d* path,
                      const CVec3<double>& refDir, int connectType, double shrinkDis,
                      bool scaleBySize);
  // Appends a twin head (a refrigerant segment: two tubes, section x along refDir x tangent).
  // Ignored when the builder already holds plain heads, and for the path, refDir, connection
  // type, anchor or shrink distance that make no plain head. Plain segments added after twin
  // ones are kept; a fitting that mixes the two has no joint between them and is null.
  void AddRefrigerantFlowSegment(const CVec2<double>& anchor, const CCurve3d* path,
                                 const CVec3<double>& refDir, int connectType, double shrinkDis);

  // The fitting body, a new valid closed solid owned by the caller, or null (fewer than two
  // heads, a joint that cannot be built, an exception inside a joint). transitionType 0 asks
  // for ruled transitions; skipFacingTest builds a joint whose sections do not face each other.
  // Records the shrink distances of the heads (kept on failure for the joints built before).
  // Not idempotent: the smallest and largest main distances accumulate over calls, and the
  // filler of a fitting of three or more heads turns head 0 round and trims its centre path,
  // so a second call starts from that state.
  CBody* CreatFlowFitting(int transitionType, bool skipFacingTest);

  // The shrink distance recorded for head i (mm); 0 for i outside 0 ... 9 and before a fitting.
  double GetShrinkDis(int i) const;

 private:
  // Records the distances of one joint (main's and branch's shrink distances as applied).
  void RecordShrinkDis(const GPipeHead& main, const GPipeHead& branch, int i);
  // The joint of head 0 with head i (on copies of both), or null.
  CBrepBody* CreateJoint(int i, int transitionType, bool skipFacingTest);
  // The filler of the main pipe between the two main distances into out (left as it is when
  // none is made); turns head 0 to meet the fitting at the start of its paths.
  void CreateShrinkBody(CBrepBody*& out, double minDis, double maxDis);

  int m_headCount = 0;
  std::array<double, kMaxHeads> m_shrinkDis{};
  std::array<std::unique_ptr<GPipeHead>, kMaxHeads> m_heads;
  bool m_isRefrigerant = false;  // set by the first refrigerant segment
  double m_minShrinkDis;         // smallest main shrink distance over the joints; +infinity
  double m_maxShrinkDis;         // largest main shrink distance over the joints; -infinity
};

// The registry of the fittings a host has built: fitting descriptions (one flow segment per
// head, element 0 the main head) kept under integer ids, visited in ascending id.
//
// Recognition. Two descriptions are the same fitting when their segments pair up one to one
// (with three or more segments segment 0 stays segment 0; two segments may also pair crosswise)
// so that each pair agrees in its values (anchor, shrink distance, length factor, scaling), its
// path kind (line, arc) and its section (a circle of one radius, or a rectangle whose first two
// sides have the same lengths), and one rigid motion carries the connection points and the
// directions into the pipes of the stored fitting onto the new one. The motion may be a
// rotation or a reflection followed by a translation. Only segments of connection type 2 or 3
// (given shrink distances) have a connection point: a fitting without one is never recognised.
// The matrix found uses the row-vector convention (p' = p M, translation in the bottom row) and
// carries the stored fitting onto the new one; its rows are unit only within the distance
// tolerance (squared lengths).
//
// Ownership: the registry keeps deep copies of what it is given and never takes over the
// caller's segments; bodies returned are new and owned by the caller (Free()). Not copyable.
// Failure: -1, false or null; a description with a null segment, a null section or path, no
// loop 0, a degenerate path or values that are not finite is refused as a whole.
class ORMO_API CPipeBodyRecognize {
 public:
  using Description = std::vector<CPipeConstructParam*>;
  // Pairs (i, j): segment i of the stored description with segment j of the candidate.
  using Matching = std::vector<std::pair<size_t, size_t>>;

  CPipeBodyRecognize();
  ~CPipeBodyRecognize();
  CPipeBodyRecognize(const CPipeBodyRecognize&) = delete;
  CPipeBodyRecognize& operator=(const CPipeBodyRecognize&) = delete;

  // Stores a copy of params under id: true; false (nothing stored) when id is stored already or
  // the description is refused (empty included).
  bool AddData(int id, const Description& params);
  // The first stored id (ascending) whose fitting is the same as params: found true and matrix
  // the motion from that fitting onto params. Otherwise params is stored under id and id is
  // returned (matrix unchanged). -1 (nothing stored, found false) when id is stored already or
  // the description is refused.
  int GetSamePipeBody(int id, const Description& params, CMatrix4<double>& matrix, bool& found);

  // The fitting body of a stored description (GPipeBodyBuilder, CreatFlowFitting(transitionType,
  // false)); null for an unknown id, more than ten segments or a fitting that cannot be built.
  CBody* GetBody(int id, int transitionType);
  // The same, moved by matrix. A matrix orthogonal within 1e-6 (as recognition finds them) is
  // made orthonormal first, keeping the sign of its determinant; null when the body still
  // cannot be moved, or is moved out of the modeling range (never the unmoved body).
  CBody* GetBody(int id, CMatrix4<double> matrix, int transitionType);

  // The stored ids, ascending.
  std::vector<int> GetIdVec() const;
  // The stored segments of id themselves (the registry keeps them; valid until id is cleared);
  // out is left as it is for an unknown id.
  void GetPipeConstructParam(int id, Description& out);
  size_t GetPipeConstructParamCount() const;
  void ClearData();
  // False for an unknown id.
  bool ClearData(int id);

 private:
  friend struct CPipeBodyRecognizeTestAccess;

  // pipe_recognize.cpp: the registry and the per-segment tests.
  static void ClearPipeParam(Description& params);
  static Description Copy(const Description& params);
  // Descriptions: the first matching (in generation order) that passes the per-segment tests
  // and CalMatrix.
  static bool IsSame(CMatrix4<double>& matrix, const Description& stored,
                     const Description& candidate);
  // Every pair of the matching passes the per-segment tests.
  static bool IsSame(const Description& stored, const Description& candidate,
                     const Matching& matching);
  // One pair: IsSameOtherParam, IsSamePath, IsSamePolygon.
  static bool IsSame(const CPipeConstructParam& a, const CPipeConstructParam& b);
  static bool IsSameOtherParam(const CPipeConstructParam& a, const CPipeConstructParam& b);
  static bool IsSamePath(const CPipeConstructParam& a, const CPipeConstructParam& b);
  static bool IsSamePolygon(const CPipeConstructParam& a, const CPipeConstructParam& b);
  // Every matching of n segments at once, in generation order (the search itself generates
  // them one at a time).
  static void GenMatchPair(std::vector<Matching>& out, size_t n);

  // pipe_recognize_motion.cpp: the rigid motion of a matching.
  static bool CalMatrix(CMatrix4<double>& matrix, const Description& stored,
                        const Description& candidate, const Matching& matching);
  static void GetStartPtsAndStartDerPts(
      const Description& stored, const Description& candidate, const Matching& matching,
      std::vector<CVec3<double>>& pointsA, std::vector<CVec3<double>>& pointsB,
      std::vector<CVec3<double>>& unitDirsA, std::vector<CVec3<double>>& unitDirsB,
      std::vector<CVec3<double>>& rawDirsA, std::vector<CVec3<double>>& rawDirsB);
  static void GetAllNeedComparedVecs(
      const std::vector<CVec3<double>>& pointsA, const std::vector<CVec3<double>>& pointsB,
      const std::vector<CVec3<double>>& unitDirsA, const std::vector<CVec3<double>>& unitDirsB,
      const std::vector<CVec3<double>>& rawDirsA, const std::vector<CVec3<double>>& rawDirsB,
      std::vector<CVec3<double>>& unitA, std::vector<CVec3<double>>& unitB,
      std::vector<CVec3<double>>& rawA, std::vector<CVec3<double>>& rawB);
  // The linear map R with u R = v for every pair; false when none is found.
  static bool CanGetRotateMatrix(const std::vector<CVec3<double>>& unitA,
                                 const std::vector<CVec3<double>>& unitB,
                                 const std::vector<CVec3<double>>& rawA,
                                 const std::vector<CVec3<double>>& rawB,
                                 CMatrix3<double>& rotation);
  // The chords between consecutive points and the angles between consecutive directions agree
  // (cyclically).
  static bool IsSameDistanceAndAngle(const std::vector<CVec3<double>>& pointsA,
                                     const std::vector<CVec3<double>>& pointsB,
                                     const std::vector<CVec3<double>>& dirsA,
                                     const std::vector<CVec3<double>>& dirsB);
  // The lists of one matching, kept from one matching to the next so that their storage is
  // reused (src/pipe/recognize_internal.h), and CalMatrix on them once they are filled.
  struct MatchLists;
  static bool CalMatrix(CMatrix4<double>& matrix, MatchLists& lists);

  std::map<int, Description> m_paramMap;
};

}  // namespace ormo
