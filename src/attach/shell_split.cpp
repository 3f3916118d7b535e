// Splitting by the target shell. In a partial cover only part of the attach face lies under the
// target: a curtain shell is raised on each chain of the projected target boundary over the
// attach face (an open shell swept from behind the face along the attach direction, past the
// target), and the curtains cut the solid into inside pieces, on the target's side of every
// curtain, and outside pieces.
//
// A curtain faces to the right of its chain in the attach plane's frame. The target's projected
// boundary runs counter-clockwise about the target (its holes clockwise), so the curtain's
// normal side, the first part of a split, is the outside one.
//
// Every cut is tracked. A piece's split track maps its faces and edges to the curtain (operand
// 0, the curtain face standing on chain coedge j is face j) or to the body that was split
// (operand 1); the father map leads from a split track to the split track of that body, up to
// the clone of the solid (father null), whose indices are the solid's.
#include <algorithm>
#include <memory>

#include "attach/attach_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

bool Holds(const std::vector<CBrepBody*>& list, const CBrepBody* body) {
  return std::find(list.begin(), list.end(), body) != list.end();
}

// Lengthens an end of a curtain's chain: 1 mm at the first attempt, the end extension at the
// later ones, an arc (or elliptical arc) no further than its full turn.
void LengthenChainEnd(CCurve2d* curve, int attempt, double endExtension, bool atEnd) {
  if (!curve) return;
  double length = attempt == 0 ? 1.0 : endExtension;
  if (attempt > 0 && (curve->Type() == kCurve2dArc || curve->Type() == kCurve2dEllipse)) {
    const double r = curve->Type() == kCurve2dArc ? static_cast<CArc2d*>(curve)->Radius()
                                                  : static_cast<CEllipse2d*>(curve)->Radius();
    length = std::min(endExtension, kTwoPi * r - curve->Length());
  }
  if (length > 0) curve->Extend(length, atEnd);
}

// Does the shell cut the body into parts on both of its sides?
bool CutsThrough(const CBrepBody* shell, const CBrepBody* body) {
  CBooleanOperate op(true, true, true, true);
  op.SetDistEpsilon(0.0001);
  CBrepBody* parts[2] = {nullptr, nullptr};
  const bool ran = op.ShellSplitBody(shell, body, parts, 3);
  const bool both = parts[0] && parts[1];
  ReleaseObject(parts[0]);
  ReleaseObject(parts[1]);
  return ran && both;
}

}  // namespace

bool GAttachmentBuilder::SplitByTargetShell(const CBrepBody* body, std::vector<CBrepBody*>& inside,
                                            std::vector<CBrepBody*>& outside) {
  if (!body) return false;
  TopotrackInputsClear();
  TopotrackInputs& in = m_topotrackInputs;
  CBrepBody* work = body->Clone();
  if (!work) {
    m_errorCode = kAttachProcessFailed;
    return false;
  }
  // The chains' ends are lengthened by a share of the attach face's size in its plane: a wall
  // that leans out needs a longer curtain than a straight one.
  const CFace* face = m_extendBody ? m_extendBody->GetFace(m_attachFaceIndex) : m_attachFace;
  const double size = face ? face->Box().Diagonal() : 0.0;
  const double endExtension = size * (m_isExtrudable ? 0.1 : 0.5);
  std::vector<CBrepBody*> shells = CreateSplitShell(work, endExtension, in.sideFaceEdgeMaps);
  ScopeGuard releaseShells([&] { DestroyObjects(shells); });

  outside.push_back(work);
  BodyTrackMap bodyTracks{{work, nullptr}};
  // The bodies that were split and replaced by their parts.
  auto releaseIntermediates = [&] {
    for (auto& entry : bodyTracks)
      if (!Holds(inside, entry.first) && !Holds(outside, entry.first)) entry.first->Free();
    bodyTracks.clear();
  };
  for (size_t i = 0; i < shells.size(); ++i) {
    if (!SubtractByShell(work, shells[i], static_cast<int>(i), outside, inside, bodyTracks,
                         in.fatherTracks, in.shellIndexOfTrack)) {
      releaseIntermediates();
      m_errorCode = kAttachProcessFailed;
      return false;
    }
  }
  if (inside.empty()) {
    releaseIntermediates();
    DestroyObjects(outside);
    m_errorCode = kAttachUnclassified;
    return false;
  }
  for (auto* list : {&inside, &outside}) {
    auto& tracks = list == &inside ? in.insideSplitTracks : in.outsideSplitTracks;
    for (CBrepBody* piece : *list) {
      CTopolTrack* split = nullptr;
      if (!FindFatherTopoTrack(bodyTracks, piece, split)) {
        releaseIntermediates();
        m_errorCode = kAttachProcessFailed;
        return false;
      }
      tracks.push_back(split);
    }
  }
  releaseIntermediates();
  return true;
}

std::vector<CBrepBody*> GAttachmentBuilder::CreateSplitShell(
    const CBrepBody* body, double endExtension,
    std::vector<std::map<int, CEdge*>>& sideFaceEdgeMaps) {
  std::vector<CBrepBody*> shells;
  for (const CCoedgeList* chain : m_boundaryChains) {
    shells.push_back(GenSplitShell(body, chain, endExtension));
    // Curtain face j stands on chain coedge j, over the target boundary edge of that coedge;
    // the first coedge without one ends the map.
    std::map<int, CEdge*> sides;
    for (int j = 0; chain && j < chain->CoedgeCount(); ++j) {
      auto it = m_chainCoedgeToTargetEdge.find(chain->GetCoedge(j));
      if (it == m_chainCoedgeToTargetEdge.end()) break;
      sides[j] = it->second;
    }
    sideFaceEdgeMaps.push_back(std::move(sides));
  }
  return shells;
}

CBrepBody* GAttachmentBuilder::GenSplitShell(const CBrepBody* body, const CCoedgeList* chain,
                                             double endExtension) {
  const CSurface* surface = m_attachFace ? m_attachFace->Surface() : nullptr;
  if (!body || !chain || chain->CoedgeCount() == 0 || !surface || surface->Type() != kSurfacePlane)
    return nullptr;
  const auto* plane = static_cast<const CPlane*>(surface);
  // The curtain starts behind the attach face, as far back as it then reaches past it.
  CCoord3<double> frame;
  CCoord3FromOriginXY(frame, plane->Pos() - m_attachDir * m_extrudeLen, plane->DirU(),
                      plane->DirV());
  // The lengthenings accumulate on a copy: the builder's chain stays as it was, for a later
  // split of the extended solid.
  CCoedgeList* profile = chain->Clone();
  ScopeGuard releaseProfile([&] { profile->Free(); });
  const bool open = !profile->IsClosed();
  const int last = profile->CoedgeCount() - 1;
  for (int attempt = 0; attempt < kMaxSplitShellAttempts; ++attempt) {
    if (open) {
      LengthenChainEnd(profile->GetCurve(0), attempt, endExtension, false);
      LengthenChainEnd(profile->GetCurve(last), attempt, endExtension, true);
      profile->Touch();
    }
    CBrepBody* shell =
        GBodyBuilder(true, true).ExtrudeShellBody(frame, profile, m_attachDir, 2.5 * m_extrudeLen);
    if (shell && CutsThrough(shell, body)) return shell;
    ReleaseObject(shell);
    // A closed chain is never lengthened: a later attempt would raise the same curtain.
    if (!open) break;
  }
  return nullptr;
}

bool GAttachmentBuilder::SubtractByShell(CBrepBody* body, const CBrepBody* shell, int shellIndex,
                                         std::vector<CBrepBody*>& outside,
                                         std::vector<CBrepBody*>& inside, BodyTrackMap& bodyTracks,
                                         FatherTrackMap& fatherTracks,
                                         std::map<CTopolTrack*, int>& shellIndexOfTrack) {
  if (!body || !shell) return false;
  size_t n = inside.size();
  // The outside list keeps its length (a part replaces its piece); the inside pieces the
  // outside ones give are appended, after the n there were.
  for (size_t k = 0; k < outside.size(); ++k)
    if (!SplitBodyByShell(outside[k], shell, shellIndex, static_cast<int>(k), true, outside, inside,
                          bodyTracks, fatherTracks, shellIndexOfTrack))
      return false;
  // An inside piece that falls apart puts its pieces at its place: the walk steps over them to
  // the next of the n pieces there were.
  for (size_t k = 0; k < n && k < inside.size();) {
    const size_t before = inside.size();
    if (!SplitBodyByShell(inside[k], shell, shellIndex, static_cast<int>(k), false, outside, inside,
                          bodyTracks, fatherTracks, shellIndexOfTrack))
      return false;
    const size_t added = inside.size() - before;
    k += 1 + added;
    n += added;
  }
  return true;
}

bool GAttachmentBuilder::SplitBodyByShell(CBrepBody* piece, const CBrepBody* shell, int shellIndex,
                                          int position, bool fromOutside,
                                          std::vector<CBrepBody*>& outside,
                                          std::vector<CBrepBody*>& inside, BodyTrackMap& bodyTracks,
                                          FatherTrackMap& fatherTracks,
                                          std::map<CTopolTrack*, int>& shellIndexOfTrack) {
  CBooleanOperate op(true, true, true, true);
  op.SetDistEpsilon(g_DistEpsilon);
  CBrepBody* parts[2] = {nullptr, nullptr};
  // A split that fails is no miss: the piece might lie on both sides.
  if (!op.ShellSplitBody(shell, piece, parts, 3)) return false;
  CBrepBody* outer = parts[0];
  CBrepBody* inner = parts[1];
  if (!outer && !inner) return true;  // the curtain misses the piece
  std::vector<CBrepBody*> pieces;
  ScopeGuard releaseParts([&] {
    ReleaseObject(outer);
    ReleaseObject(inner);
    DestroyObjects(pieces);
  });
  const std::unique_ptr<CTopolTrack> split(
      CNamingTopologySupport::GetTopolTrackStruBooleanOperate(op, parts, 2));
  std::unique_ptr<CTopolTrack> outerTrack(
      outer ? CNamingTopologySupport::GetOneBodyTopolTrackStruBooleanOperate(split.get(), 2, 0)
            : nullptr);
  std::unique_ptr<CTopolTrack> innerTrack(
      inner ? CNamingTopologySupport::GetOneBodyTopolTrackStruBooleanOperate(split.get(), 2, 1)
            : nullptr);
  if ((outer && !outerTrack) || (inner && !innerTrack)) return false;

  // The outside part must hold together: its pieces would each need their own place.
  if (outer) {
    std::vector<CBrepBody*> bodies;
    CBrepBody::DecomposedIntoConnectedBodys(outer, bodies);
    const bool apart = bodies.size() >= 2;
    DestroyObjects(bodies);
    if (apart) return false;
  }
  std::vector<CTopolTrack*> pieceTracks;
  if (inner) {
    CBrepBody::DecomposedIntoConnectedBodys(inner, pieces);
    if (pieces.size() < 2)
      DestroyObjects(pieces);
    else
      DecomposeTopoTrack(innerTrack.get(), pieces, pieceTracks);
  }

  // Nothing fails from here: the parts and their tracks are handed over.
  CTopolTrack* father = nullptr;
  FindFatherTopoTrack(bodyTracks, piece, father);
  CTopolTrack* outerSplit = outerTrack.release();
  CTopolTrack* innerSplit = pieces.empty() ? innerTrack.release() : nullptr;
  if (outer) {
    bodyTracks[outer] = outerSplit;
    shellIndexOfTrack[outerSplit] = shellIndex;
  }
  if (innerSplit) {
    bodyTracks[inner] = innerSplit;
    shellIndexOfTrack[innerSplit] = shellIndex;
  }
  for (size_t k = 0; k < pieces.size(); ++k) {
    bodyTracks[pieces[k]] = pieceTracks[k];
    shellIndexOfTrack[pieceTracks[k]] = shellIndex;
  }
  releaseParts.Dismiss();
  UpdateOutsideBodys(outer, outside, fatherTracks, outerSplit, father, position, fromOutside);
  UpdateInsideBodys(inner, inside, fatherTracks, pieces, pieceTracks, innerSplit, father, position,
                    fromOutside);
  return true;
}

bool GAttachmentBuilder::DecomposeTopoTrack(const CTopolTrack* track,
                                            const std::vector<CBrepBody*>& pieces,
                                            std::vector<CTopolTrack*>& pieceTracks) {
  // The pieces keep the faces and edges of the split body in order, piece after piece.
  int f = 0, e = 0;
  for (const CBrepBody* piece : pieces) {
    const int faces = piece ? piece->FaceCount() : 0;
    const int edges = piece ? piece->EdgeCount() : 0;
    auto* record = new CTopolTrackBoolOperate();
    record->ResizeTopolTrackStru(1);
    record->ResizeTopolTrackStruForOneBody(0, faces, edges);
    for (int j = 0; j < faces; ++j) {
      const CTopolTrackBoolOperate::Source s = TrackFacePair(track, f + j);
      record->RecordFace(0, j, s.operand, s.index);
    }
    for (int j = 0; j < edges; ++j) {
      const CTopolTrackBoolOperate::Source s = TrackEdgePair(track, e + j);
      record->RecordEdge(0, j, s.operand, s.index);
    }
    f += faces;
    e += edges;
    auto* pieceTrack = new CTopolTrack();
    pieceTrack->AddTrackStru(record);
    pieceTracks.push_back(pieceTrack);
  }
  return true;
}

void GAttachmentBuilder::UpdateOutsideBodys(CBrepBody* outer, std::vector<CBrepBody*>& outside,
                                            FatherTrackMap& fatherTracks, CTopolTrack* outerTrack,
                                            CTopolTrack* father, int position, bool fromOutside) {
  if (!outer) return;
  if (fromOutside && position >= 0 && position < static_cast<int>(outside.size()))
    outside[position] = outer;
  else
    outside.push_back(outer);
  fatherTracks[outerTrack] = father;
}

void GAttachmentBuilder::UpdateInsideBodys(CBrepBody* inner, std::vector<CBrepBody*>& inside,
                                           FatherTrackMap& fatherTracks,
                                           const std::vector<CBrepBody*>& pieces,
                                           const std::vector<CTopolTrack*>& pieceTracks,
                                           CTopolTrack* innerTrack, CTopolTrack* father,
                                           int position, bool fromOutside) {
  if (!inner) return;
  std::vector<CBrepBody*> bodies = pieces;
  std::vector<CTopolTrack*> tracks = pieceTracks;
  if (pieces.empty()) {
    bodies = {inner};
    tracks = {innerTrack};
  } else {
    inner->Free();  // its connected pieces stand for it
  }
  for (CTopolTrack* track : tracks) fatherTracks[track] = father;
  const bool inPlace = !fromOutside && position >= 0 && position < static_cast<int>(inside.size());
  if (!inPlace) {
    inside.insert(inside.end(), bodies.begin(), bodies.end());
    return;
  }
  inside.erase(inside.begin() + position);
  inside.insert(inside.begin() + position, bodies.begin(), bodies.end());
}

bool GAttachmentBuilder::FindFatherTopoTrack(BodyTrackMap& bodyTracks, CBrepBody* body,
                                             CTopolTrack*& track) {
  auto it = bodyTracks.find(body);
  track = it == bodyTracks.end() ? nullptr : it->second;
  return it != bodyTracks.end();
}

}  // namespace ormo
