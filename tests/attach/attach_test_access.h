/*
 * Gives the attachment tests static doors into a GAttachmentBuilder, so that one stage can be run
 * and its result read without a whole attachment. Most functions pass straight through to a
 * private member, and the state stays in the builder that the test hands in. Stages therefore
 * build on each other: the checks come first, then the boundary walk, the initial intersection and
 * the cover mode, and the later stages read what these left in the builder. Classify and
 * PrepareExtension run such a sequence in one call, while the setters put a chosen face, solid,
 * length or extended body in its place. The tracking steps read the tracks held in the builder's
 * topotrack inputs, which a test can fill through Inputs.
 */
#pragma once

// The private state and stages of GAttachmentBuilder that the tests reach directly.
#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "attach/attach_internal.h"
#include "ormo/attachment.h"
#include "ormo/kernel/intersect.h"

namespace ormo {

// Holds no data of its own, so two builders in one test do not affect each other through it. The
// references and pointers that the getters return lead into the builder and must not be used after
// it is gone.
struct GAttachmentBuilderTestAccess {
  using B = GAttachmentBuilder;

  // The checks, run in the order of CreateAttachment up to and including the named one.
  static bool CheckAttachFace(B& b) { return b.CheckOriBody() && b.CheckAttachFace(); }
  static bool CheckAttachTwinFaceType(B& b) { return b.CheckAttachTwinFaceType(); }
  static bool CheckInputData(B& b) { return b.CheckInputData(); }
  static int ErrorCode(const B& b) { return b.m_errorCode; }
  // Replaces the face pointer alone. The attach face index stays as it was, and ExtendOnce goes by
  // that index while RunExtendBody goes by the pointer.
  static void SetAttachFace(B& b, CFace* face) { b.m_attachFace = face; }

  // The boundary walk and its projection.
  static bool CalcBoundary(B& b) { return b.CalcBoundaryEdgesOfTargetShell(); }
  static const std::vector<std::vector<bool>>& Reversed(const B& b) {
    return b.m_targetBoundaryEdgeReversed;
  }
  static const CPolygon* ProjectBoundary(const B& b) { return b.m_targetProjectBoundary; }
  static const std::map<CCoedge*, CEdge*>& ProjectedEdges(const B& b) {
    return b.m_prjCoedgeToTargetEdge;
  }
  static CPolygon* ProjectOrthogonally(B& b, const CPlane* plane) {
    return b.CreatTargetShellProjectBoundary(plane);
  }
  static CPolygon* ProjectFace(B& b, const CFace* face, const CPlane* plane) {
    return b.CreatProjectPolygon(face, plane);
  }

  // Classification: the run up to the cover mode (-2 when a check fails first).
  static int Classify(B& b) {
    // The order matters: the boundary is walked only once the input checks have passed, and a
    // failure of either ends the run before a mode is computed.
    if (!b.CheckInputData() || !b.CalcBoundaryEdgesOfTargetShell()) return -2;
    // Has to precede the cover mode, because the extrusion length depends on whether solid and
    // target touch. In ExtrusionLengthAndAidedPlane the box behind the length starts at the attach
    // face, z = 1000, when they are apart, and at the solid's bottom, z = 0, when they touch.
    b.CheckInitialIntersect();
    return b.CalcCoverMode();
  }
  static bool PartCoverProcessExtend(B& b, CBrepBody** result, CTopolTrack* track) {
    return b.PartCoverProcessExtend(result, track);
  }
  static bool IsInitialIntersect(const B& b) { return b.m_isInitialIntersect; }
  static const CBrepBody* ExtendBody(const B& b) { return b.m_extendBody; }
  static const CPlane* AidedPlane(const B& b) { return b.m_aidedPlane; }
  static double ExtrudeLen(const B& b) { return b.m_extrudeLen; }
  // Besides answering, this makes the chains that Chains and ChainEdges read, so it has to run
  // before them unless the classification has already made them.
  static bool CanSuccessAttach(B& b) { return b.CanSuccessAttach(); }
  static const std::vector<CCoedgeList*>& Chains(const B& b) { return b.m_boundaryChains; }
  static const std::map<CCoedge*, CEdge*>& ChainEdges(const B& b) {
    return b.m_chainCoedgeToTargetEdge;
  }
  // A null target polygon gives kCoverUnclassified.
  static EnCoverMode PolygonPosition(B& b, const CPolygon* target, const CPolygon* attach) {
    return b.GetTargetAttachPrjPolygonPosition(target, attach);
  }
  // On success the curves are used up and the list comes back empty, while the chains are the
  // caller's to destroy. An empty list of curves gives false and no chain. Ends exactly 0.1 mm
  // apart are joined; at 0.1000001 mm a second chain starts.
  static bool ConnectCurves(B& b, std::vector<CCurve2d*>& curves,
                            std::vector<CCoedgeList*>& chains) {
    return b.ConnectCurves(curves, chains);
  }

  // The cover-mode-1 process on an extended body of the test's choosing (taken over).
  static bool RunTargetCover(B& b, CBrepBody* extendBody, CBrepBody** result, CTopolTrack* track) {
    b.m_extendBody = extendBody;
    return b.TargetCoverAttachProcess(result, track);
  }

  // The aided-plane extension, prepared as the classification prepares it: the checks, the
  // boundary, the initial intersection, the extrusion length and a new aided plane (false when
  // a check fails).
  static bool PrepareExtension(B& b) {
    if (!b.CheckInputData() || !b.CalcBoundaryEdgesOfTargetShell()) return false;
    b.CheckInitialIntersect();
    CBox3<double> box;
    // The length comes before the plane because the plane stands that far beyond the attach face,
    // and the same box is handed on from one call to the other. With the face at z = 1000 and a
    // box of 4000 x 3000 x 900 the length is its diagonal, about 5080.35, which puts the plane at
    // about z = 6080.35.
    b.m_extrudeLen = b.CalcExtrudeLen(box);
    // The builder may already hold a plane from an earlier preparation or classification; it is
    // released before the pointer is overwritten.
    if (b.m_aidedPlane) b.m_aidedPlane->Free();
    b.m_aidedPlane = b.CreatAidedPlane(box);
    return b.m_aidedPlane != nullptr;
  }
  static CBrepBody* RunExtendBody(B& b) { return b.ExtendBody(b.m_oriBody, b.m_attachFace); }
  // Needs the aided plane and the extrusion length in the builder, so PrepareExtension has to have
  // run.
  static CBrepBody* ExtendOnce(B& b, bool& retry) {
    return b.CreatExtendNewBody(b.m_oriBody, b.m_aidedPlane, b.m_attachFaceIndex, b.m_extrudeLen,
                                retry);
  }
  static int ExtendAttempts(const B& b) { return b.m_extendAttempts; }
  static CPlane* MakeAidedPlane(B& b, CBox3<double>& box) { return b.CreatAidedPlane(box); }
  // Does the target cut the side face clean across? The lists are released here.
  static bool CoversSideFace(B& b, const CFace* side) {
    std::vector<CCurve3d*> curves3d;
    std::unordered_map<CCurve2d*, CFace*> targetCurves;
    std::vector<CCurve2d*> open;
    const bool covered = b.CanTargetFacesCoverExtendSideFace(side, curves3d, targetCurves, open);
    DestroyObjects(curves3d);
    // The curves are the keys of this map and are released here; the faces they map to are left
    // alone.
    for (auto& entry : targetCurves) entry.first->Free();
    DestroyObjects(open);
    return covered;
  }

  // Curve work of the extension.
  static bool CutByPoints(B& b, CCurve2d* curve, CVec2<double> p, CVec2<double> q) {
    // The callee gets the address of this function's own copy of the pointer, so the caller sees
    // changes to the curve itself but not a change of the pointer.
    return b.CutCurve2dByPoints(&curve, p, q);
  }
  static bool CutByPoints(B& b, CCurve3d* curve, CVec3<double> p, CVec3<double> q) {
    return b.CutCurve3dByPoints(&curve, p, q);
  }
  static bool NeighboursCross(B& b, const CCurve2d* before, const CCurve2d* after,
                              CVec2<double>& point) {
    CCurvCurvIntersector intersector;
    return b.IsPrevNextCurveIntersect(intersector, before, after, point);
  }
  static bool IntersectionAlong(B& b, const CCurve2d* curve, const CCurve2d* other, double& t,
                                double& s, bool largest) {
    CCurvCurvIntersector intersector;
    return b.GetIntT(intersector, curve, other, t, s, largest);
  }
  static CFace* TwinFace(B& b, CCoedge* coedge, CCoedgeEx** twin) {
    return b.GetTwinFace(coedge, twin);
  }

  // Cover mode 2 and the unions, on a builder whose checks and classification have run.
  static TopotrackInputs& Inputs(B& b) { return b.m_topotrackInputs; }
  static CBrepBody* RaisePrism(B& b, std::vector<CTopolTrack*>& tracks,
                               std::vector<std::map<int, CEdge*>>& sideEdges) {
    return b.CreatTargetExtrudeBodyOnAttachFace(tracks, sideEdges);
  }
  static CBrepBody* ConvertExtrude(B& b, const CBody* extrusion, std::vector<CTopolTrack*>& tracks,
                                   std::vector<std::map<int, CEdge*>>& sideEdges) {
    return b.ConvertExtrudeToBrepBody(extrusion, tracks, sideEdges);
  }
  static bool RunAttachCover(B& b, CBrepBody** result, CTopolTrack* track) {
    return b.AttachCoverTargetProcess(result, track);
  }
  static void SetExtrudeLen(B& b, double len) { b.m_extrudeLen = len; }
  static void SetSolid(B& b, const CBrepBody* solid) { b.m_oriBody = solid; }
  // With the default box the shell reaches 10 mm past the range of the face's surface. A cover box
  // is for planes of huge range: a cover over x from 500 to 1500 gives a shell from 490 to 1510.
  static CBrepBody* AttachFaceShell(B& b, const CBox3<double>& cover = CBox3<double>()) {
    return b.CreateAttachFaceShell(cover);
  }
  // The parts do not line up with the pieces by index, since a null piece adds no entry but a
  // piece wholly behind the face adds a null one. Pieces {through, null, behind} give two parts,
  // the second null, and two tracks likewise.
  static bool PartsAbove(B& b, std::vector<CBrepBody*>& pieces, std::vector<CBrepBody*>& parts) {
    return b.GenAttachmentPartAboveAttachFace(pieces, parts);
  }
  // Takes over the base, even when it returns null for want of a base or parts; the parts stay the
  // caller's. A null part still gets a track, so a step number matches the index in parts.
  static CBrepBody* UniteParts(B& b, CBrepBody* base, std::vector<CBrepBody*>& parts) {
    return b.UniteOutsideBodyAndRealAttachs(base, parts);
  }

  // Tracking steps on tracks of the test's making (in Inputs).
  static int FaceUniteWalk(B& b, int id, int& operand, int& step) {
    // For a face of the third part united, step comes back as 2 and operand as 1, and the return
    // value is the face's index in that part.
    return b.GetOriFaceId_Unite(id, b.m_topotrackInputs.uniteTracks, operand, step);
  }
  static int EdgeUniteWalk(B& b, int id, int& operand, int& step) {
    return b.GetOriEdgeId_Unite(id, b.m_topotrackInputs.uniteTracks, operand, step);
  }
  static int SideEdgeOf(B& b, int prismFace) {
    return b.GetSourceEdgeInfoOfExtrudeSideFace(prismFace);
  }
  static bool CoverFaceRule(B& b, int i, int candidate, CTopolTrackAttachment* record) {
    return b.GetFaceSource_AttachCoverTarget(i, candidate, record);
  }
  static bool CoverEdgeRule(B& b, int i, int candidate, CTopolTrackAttachment* record) {
    return b.GetEdgeSource_AttachCoverTarget(i, candidate, record);
  }
  static bool FaceFromPart(B& b, int i, int id, int step, CTopolTrackAttachment* record) {
    return b.FaceFromAdditionalBody(i, id, step, record);
  }
  static bool EdgeFromPart(B& b, int i, int id, int step, CTopolTrackAttachment* record) {
    return b.EdgeFromAdditionalBody(i, id, step, record);
  }
  static void BuildCoverRecord(B& b, int faceCount, int edgeCount, CTopolTrack* track) {
    b.BuildAttachCoverTargetTopolTrack(faceCount, edgeCount, track);
  }

  // The partial covers, on a builder whose classification has run (Classify) and whose chains
  // are made (PrepareChains).
  static bool PrepareChains(B& b) { return !b.m_boundaryChains.empty() || b.CanSuccessAttach(); }
  static void SetExtendBody(B& b, CBrepBody* body) {
    // The former body is released first, so the body passed in must not be the one the builder
    // already holds.
    if (b.m_extendBody) b.m_extendBody->Free();
    b.m_extendBody = body;
  }
  static bool Split(B& b, const CBrepBody* body, std::vector<CBrepBody*>& inside,
                    std::vector<CBrepBody*>& outside) {
    return b.SplitByTargetShell(body, inside, outside);
  }
  static bool SplitExtendedSolid(B& b, std::vector<CBrepBody*>& inside) {
    return b.SplitExtendedSolid(inside);
  }
  static CBrepBody* Curtain(B& b, const CBrepBody* body, const CCoedgeList* chain,
                            double endExtension) {
    return b.GenSplitShell(body, chain, endExtension);
  }
  // SubtractByShell on pieces of the test's making, which the lists take over (each as an
  // uncut piece); the pieces that were split are released, the lists' bodies are the caller's.
  // tracks gets each listed body's split track (owned by the builder), null for an uncut piece.
  static bool SplitPieces(B& b, const CBrepBody* shell, std::vector<CBrepBody*>& inside,
                          std::vector<CBrepBody*>& outside,
                          std::map<CBrepBody*, CTopolTrack*>& tracks) {
    // Seeding each piece with null marks it as uncut, and puts it in the map so that the loop
    // below can find and release it if it gets split.
    std::map<CBrepBody*, CTopolTrack*> bodyTracks;
    for (auto* list : {&inside, &outside})
      for (CBrepBody* piece : *list) bodyTracks[piece] = nullptr;
    TopotrackInputs& in = b.m_topotrackInputs;
    // At least one of the two lists must hold a piece, otherwise front() is called on an empty
    // vector.
    CBrepBody* any = outside.empty() ? inside.front() : outside.front();
    // The outside list goes before the inside one here, the reverse of this function's own
    // parameters. Both have the same type, so the compiler would not notice a swap.
    const bool done = b.SubtractByShell(any, shell, 0, outside, inside, bodyTracks, in.fatherTracks,
                                        in.shellIndexOfTrack);
    auto listed = [&](const CBrepBody* body) {
      return std::count(inside.begin(), inside.end(), body) +
                 std::count(outside.begin(), outside.end(), body) >
             0;
    };
    // Runs whether or not the cut succeeded. If piece P was split into P1 and P2, the lists hold
    // P1 and P2 but no longer P: those two pass their tracks on, and P is released.
    for (auto& entry : bodyTracks) {
      if (listed(entry.first))
        tracks[entry.first] = entry.second;
      else
        entry.first->Free();
    }
    return done;
  }
  static bool ExtendPieces(B& b, std::vector<CBrepBody*>& pieces, std::vector<CBrepBody*>& out) {
    return b.ExtendInsideBodys(pieces, out);
  }
  static bool CutPieces(B& b, std::vector<CBrepBody*>& pieces, std::vector<CBrepBody*>& out) {
    return b.SubtInsideBodysByTarget(pieces, out);
  }
  static CBrepBody* UniteOutside(B& b, std::vector<CBrepBody*>& pieces) {
    return b.UniteOutsideBodys(pieces);
  }
  static int NewAttachFace(B& b, const CBrepBody* piece, CTopolTrack* pieceTrack) {
    return b.GetNewAttachFace(piece, b.m_topotrackInputs.fatherTracks, pieceTrack);
  }

  // Tracking steps of the partial covers on tracks of the test's making (in Inputs).
  static int FaceSplitWalk(B& b, int id, CTopolTrack*& track, int& operand) {
    return b.GetOriFaceId_ShellSplit(id, track, operand);
  }
  static int EdgeSplitWalk(B& b, int id, CTopolTrack*& track, int& operand) {
    return b.GetOriEdgeId_ShellSplit(id, track, operand);
  }
  static int CurtainEdgeOf(B& b, CTopolTrack* track, int face, int operand) {
    // The source edge comes back twice, as the return value and through this argument. It starts
    // at -2 so that an argument left unset shows up as a mismatch: 5 and 5 give 5, but 5 and an
    // untouched -2 give -2.
    int edge = -2;
    const int out = b.GetSourceEdgeInfoOfSideFace(track, face, operand, edge);
    return out == edge ? out : -2;
  }
  static bool IntersectFaceRule(B& b, int i, int candidate, CTopolTrackAttachment* record) {
    return b.GetFaceSource_InitialIntersect(i, candidate, record);
  }
  static bool IntersectEdgeRule(B& b, int i, int candidate, CTopolTrackAttachment* record) {
    return b.GetEdgeSource_InitialIntersect(i, candidate, record);
  }
  static bool SeparatedFaceRule(B& b, int i, int candidate, CTopolTrackAttachment* record) {
    return b.GetFaceSource_InitialSeparated(i, candidate, record);
  }
  static bool SeparatedEdgeRule(B& b, int i, int candidate, CTopolTrackAttachment* record) {
    return b.GetEdgeSource_InitialSeparated(i, candidate, record);
  }
  static void BuildSeparatedRecord(B& b, int faceCount, int edgeCount, CTopolTrack* track) {
    b.BuildInitialSeparatedAttachmentTopolTrack(faceCount, edgeCount, track);
  }

  // The extrusion.
  static bool IsExtrudable(const CFace* face, CVec3<double>& dir) {
    // Called without the builder, so it depends on the face alone and needs no checks or
    // classification beforehand.
    return IsNeighborFacesExtrudable(face, dir);
  }
  static CBrepBody* Extrude(B& b, const CBrepBody* body, const CFace* face, CVec3<double> dir,
                            double len) {
    return b.CreatExtrudNewBody(body, face, dir, len);
  }
};

}  // namespace ormo
