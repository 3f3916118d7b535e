// Tracks and their records.
#include "ormo/kernel/track.h"

namespace ormo {

namespace {

// A negative index is refused before the size is looked at, and the size is cast to int so that
// the comparison stays signed.
template <class T>
bool InRange(const std::vector<T>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size());
}

// The map getters return references, so a bad body index needs an empty vector that outlives the
// call; one static vector serves them all.
const std::vector<CTopolTrackBoolOperate::Source>& NoSources() {
  static const std::vector<CTopolTrackBoolOperate::Source> kNone;
  return kNone;
}

const std::vector<int>& NoIndices() {
  static const std::vector<int> kNone;
  return kNone;
}

}  // namespace

CTopolTrackBase::~CTopolTrackBase() = default;

// Clones each record, because every track deletes the records it holds and two tracks sharing one
// would delete it twice.
CTopolTrack::CTopolTrack(const CTopolTrack& other) {
  for (const CTopolTrackBase* r : other.m_records) m_records.push_back(r->Clone());
}

CTopolTrack& CTopolTrack::operator=(const CTopolTrack& other) {
  if (this == &other) return *this;
  std::vector<CTopolTrackBase*> copies;
  for (const CTopolTrackBase* r : other.m_records) copies.push_back(r->Clone());
  // The clones are complete before the old records are deleted, so a Clone that throws leaves the
  // held records in place.
  Clear();
  m_records.swap(copies);
  return *this;
}

CTopolTrack::~CTopolTrack() { Clear(); }

// Takes ownership: the record must come from new and is deleted by Clear. A null record is
// ignored.
void CTopolTrack::AddTrackStru(CTopolTrackBase* record) {
  if (!record) return;
  for (const CTopolTrackBase* r : m_records)
    if (r == record) return;  // already held: taking it twice would delete it twice
  m_records.push_back(record);
}

// The record stays the track's; the pointer dies with Clear, assignment or the track itself.
CTopolTrackBase* CTopolTrack::GetTrackStru(int index) const {
  return InRange(m_records, index) ? m_records[index] : nullptr;
}

void CTopolTrack::Clear() {
  for (CTopolTrackBase* r : m_records) delete r;
  m_records.clear();
}

// Faces and edges are resized together, which lets ResizeTopolTrackStruForOneBody check the body
// index against m_faces alone. Bodies below the new count keep their maps.
void CTopolTrackBoolOperate::ResizeTopolTrackStru(int bodyCount) {
  if (bodyCount < 0) bodyCount = 0;
  m_faces.resize(bodyCount);
  m_edges.resize(bodyCount);
}

bool CTopolTrackBoolOperate::ResizeTopolTrackStruForOneBody(int body, int faceCount,
                                                            int edgeCount) {
  if (!InRange(m_faces, body) || faceCount < 0 || edgeCount < 0) return false;
  m_faces[body].resize(faceCount);
  m_edges[body].resize(edgeCount);
  return true;
}

// Recording never grows a map: both resize calls must come first, or the entry is refused with
// false. A second record for the same face replaces the first.
bool CTopolTrackBoolOperate::RecordFace(int body, int face, int operand, int source) {
  if (!InRange(m_faces, body) || !InRange(m_faces[body], face)) return false;
  m_faces[body][face] = {operand, source};
  return true;
}

bool CTopolTrackBoolOperate::RecordEdge(int body, int edge, int operand, int source) {
  if (!InRange(m_edges, body) || !InRange(m_edges[body], edge)) return false;
  m_edges[body][edge] = {operand, source};
  return true;
}

const std::vector<CTopolTrackBoolOperate::Source>& CTopolTrackBoolOperate::GetFaceMapOfOutBody(
    int body) const {
  return InRange(m_faces, body) ? m_faces[body] : NoSources();
}

const std::vector<CTopolTrackBoolOperate::Source>& CTopolTrackBoolOperate::GetEdgeMapOfOutBody(
    int body) const {
  return InRange(m_edges, body) ? m_edges[body] : NoSources();
}

// Uses assign, not resize, so every call discards what was recorded before, even when the counts
// stay the same.
void CTopolTrackAttachment::ResizeTopolTrackStru(int faceCount, int edgeCount) {
  m_faces.assign(faceCount > 0 ? faceCount : 0, FaceEntry());
  m_edges.assign(edgeCount > 0 ? edgeCount : 0, EdgeEntry());
}

bool CTopolTrackAttachment::RecordFace(int face, EnAttachmentFaceSource source, int reserved,
                                       int id) {
  if (!InRange(m_faces, face)) return false;
  m_faces[face] = {source, reserved, id};
  return true;
}

bool CTopolTrackAttachment::RecordEdge(int edge, EnAttachmentEdgeSource source, int a, int id) {
  if (!InRange(m_edges, edge)) return false;
  m_edges[edge] = {source, a, id};
  return true;
}

CTopolTrackAttachment::FaceEntry CTopolTrackAttachment::GetFaceEntry(int face) const {
  return InRange(m_faces, face) ? m_faces[face] : FaceEntry();
}

CTopolTrackAttachment::EdgeEntry CTopolTrackAttachment::GetEdgeEntry(int edge) const {
  return InRange(m_edges, edge) ? m_edges[edge] : EdgeEntry();
}

// Entries are keyed by face number, so no sizing is needed and gaps may remain; recording a face
// again overwrites its entry.
bool CTopolTrackFaceCreated::RecordTwoCoedges(int face, const StruTwoCoedges& twoCoedges) {
  if (face < 0) return false;
  m_faces[face] = twoCoedges;
  return true;
}

// On false, out keeps the value the caller gave it.
bool CTopolTrackFaceCreated::GetTwoCoedges(int face, StruTwoCoedges& out) const {
  auto it = m_faces.find(face);
  if (it == m_faces.end()) return false;
  out = it->second;
  return true;
}

void CTopolTrackConversion::Resize(int faceCount) {
  // The -1 fills only new places: after Resize(2) and RecordFace(0, 7), Resize(3) leaves 7, -1,
  // -1.
  m_facets.resize(faceCount > 0 ? faceCount : 0, -1);
}

bool CTopolTrackConversion::RecordFace(int face, int facet) {
  if (!InRange(m_facets, face)) return false;
  m_facets[face] = facet;
  return true;
}

// A result of -1 means either a face out of range or one with no facet recorded.
int CTopolTrackConversion::GetFacet(int face) const {
  return InRange(m_facets, face) ? m_facets[face] : -1;
}

void CTopolTrackMergeFaces::Resize(int faceCount, int edgeCount) {
  m_candidates.resize(faceCount > 0 ? faceCount : 0);
  m_edges.resize(edgeCount > 0 ? edgeCount : 0, -1);
}

// Appends, so one face can name several earlier faces, in call order and with duplicates kept;
// RecordEdge below holds a single earlier edge and replaces it.
bool CTopolTrackMergeFaces::AddFaceCandidate(int face, int before) {
  if (!InRange(m_candidates, face)) return false;
  m_candidates[face].push_back(before);
  return true;
}

bool CTopolTrackMergeFaces::RecordEdge(int edge, int before) {
  if (!InRange(m_edges, edge)) return false;
  m_edges[edge] = before;
  return true;
}

const std::vector<int>& CTopolTrackMergeFaces::GetFaceCandidates(int face) const {
  return InRange(m_candidates, face) ? m_candidates[face] : NoIndices();
}

int CTopolTrackMergeFaces::GetEdgeBefore(int edge) const {
  return InRange(m_edges, edge) ? m_edges[edge] : -1;
}

void CTopolTrackMergeEdges::Resize(int edgeCount) {
  // Lists below the new count survive, so resizing to the same count doesn't empty them.
  m_candidates.resize(edgeCount > 0 ? edgeCount : 0);
}

bool CTopolTrackMergeEdges::AddEdgeCandidate(int edge, int before) {
  if (!InRange(m_candidates, edge)) return false;
  m_candidates[edge].push_back(before);
  return true;
}

const std::vector<int>& CTopolTrackMergeEdges::GetEdgeCandidates(int edge) const {
  return InRange(m_candidates, edge) ? m_candidates[edge] : NoIndices();
}

}  // namespace ormo
