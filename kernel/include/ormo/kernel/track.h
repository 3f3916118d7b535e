#pragma once

// Topological tracking: where the faces and edges of a result body came from.
//
// A CTopolTrack is a list of records, each a CTopolTrackBase read through its virtual Type():
//   0 created faces (CTopolTrackFaceCreated)     1 conversion (CTopolTrackConversion)
//   2 merge faces (CTopolTrackMergeFaces)        3 merge edges (CTopolTrackMergeEdges)
//   4 attachment (CTopolTrackAttachment)         6 Boolean operation (CTopolTrackBoolOperate)
// A track owns its records: AddTrackStru takes the record it is given, deleting the track
// deletes them, and copying a track clones every record, so no record is ever shared by two
// tracks. Tracks and records are plain objects, created with new and deleted by their owner.
// Every operation that accepts a track accepts null: then no record is made and nothing else
// changes.
//
// Operand numbering of Boolean records: Unite, Subtract and Intersect number a 0 and b 1;
// operations of a shell on a body number the shell 0 and the body 1; plane cuts number the
// body 0, and faces or edges that the operation made carry operand -1.
//
// Default entries: (-1, -1) in Boolean maps; (-1, 0, -1) for attachment faces and (-1, -1, -1)
// for attachment edges, the "unknown source" that a host recognises.
#include <map>
#include <vector>

#include "ormo/kernel/export.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

class CBody;
class CBrepBody;
class CBooleanOperate;
class CCurve3d;
class CPolygon;

// Record types, read through CTopolTrackBase::Type().
enum EnTopolTrackType : int {
  kTrackFaceCreated = 0,
  kTrackConversion = 1,
  kTrackMergeFaces = 2,
  kTrackMergeEdges = 3,
  kTrackAttachment = 4,
  kTrackBoolOperate = 6,
};

class ORMO_KERNEL_API CTopolTrackBase {
 public:
  virtual ~CTopolTrackBase();
  virtual int Type() const = 0;
  // A deep copy of the same record type.
  virtual CTopolTrackBase* Clone() const = 0;
};

class ORMO_KERNEL_API CTopolTrack {
 public:
  CTopolTrack() = default;
  CTopolTrack(const CTopolTrack& other);
  CTopolTrack& operator=(const CTopolTrack& other);
  ~CTopolTrack();

  // Appends a record, which the track takes over; a null record is ignored.
  void AddTrackStru(CTopolTrackBase* record);
  int TrackStruCount() const { return static_cast<int>(m_records.size()); }
  // The records in order; null for a bad index or an empty track.
  CTopolTrackBase* GetTrackStru(int index) const;
  CTopolTrackBase* Front() const { return GetTrackStru(0); }
  CTopolTrackBase* Back() const { return GetTrackStru(TrackStruCount() - 1); }
  bool IsEmpty() const { return m_records.empty(); }
  // Deletes every record.
  void Clear();

 private:
  std::vector<CTopolTrackBase*> m_records;
};

// A Boolean operation or split: per result body, one (operand, source index) pair per face
// and per edge.
class ORMO_KERNEL_API CTopolTrackBoolOperate : public CTopolTrackBase {
 public:
  struct Source {
    int operand = -1;  // 0, 1, or -1 for an entity the operation made
    int index = -1;    // the face or edge index in that operand
    bool operator==(const Source& o) const { return operand == o.operand && index == o.index; }
  };

  int Type() const override { return kTrackBoolOperate; }
  CTopolTrackBase* Clone() const override { return new CTopolTrackBoolOperate(*this); }

  // Sets the number of result bodies; maps of new bodies are empty.
  void ResizeTopolTrackStru(int bodyCount);
  // Sizes body's maps, new entries (-1, -1); false for a bad body index or negative counts.
  bool ResizeTopolTrackStruForOneBody(int body, int faceCount, int edgeCount);
  // False (and nothing recorded) for a bad body, face or edge index.
  bool RecordFace(int body, int face, int operand, int source);
  bool RecordEdge(int body, int edge, int operand, int source);

  int BodyCount() const { return static_cast<int>(m_faces.size()); }
  // The maps of a result body; empty for a bad index.
  const std::vector<Source>& GetFaceMapOfOutBody(int body) const;
  const std::vector<Source>& GetEdgeMapOfOutBody(int body) const;

 private:
  std::vector<std::vector<Source>> m_faces;
  std::vector<std::vector<Source>> m_edges;
};

// Sources of the faces of an attachment result.
enum EnAttachmentFaceSource : int {
  kAttachFaceNone = -1,   // no source (id: the subtraction record's source index)
  kAttachFaceSolid = 0,   // a face of the solid (id: its index there)
  kAttachFaceTarget = 1,  // a face of the target shell (id: its index there)
  kAttachFaceSide = 2,    // a side face made by the attachment (id: the target boundary edge
                          // it was raised from, or -1)
};

// Sources of the edges of an attachment result.
enum EnAttachmentEdgeSource : int {
  kAttachEdgeNone = -1,
  kAttachEdgeSolid = 0,   // an edge of the solid
  kAttachEdgeTarget = 1,  // an edge of the target shell
  kAttachEdgeNew = 2,     // a new edge
};

// The attachment record: per result face (source, reserved, id) and per edge (source, a, id).
class ORMO_KERNEL_API CTopolTrackAttachment : public CTopolTrackBase {
 public:
  struct FaceEntry {
    int source = kAttachFaceNone;
    int reserved = 0;
    int id = -1;
  };
  struct EdgeEntry {
    int source = kAttachEdgeNone;
    int a = -1;
    int id = -1;
  };

  int Type() const override { return kTrackAttachment; }
  CTopolTrackBase* Clone() const override { return new CTopolTrackAttachment(*this); }

  // Sizes both tables; every entry gets its default.
  void ResizeTopolTrackStru(int faceCount, int edgeCount);
  // False (and nothing recorded) for a bad index.
  bool RecordFace(int face, EnAttachmentFaceSource source, int reserved, int id);
  bool RecordFace(int face, int source, int reserved, int id) {
    return RecordFace(face, static_cast<EnAttachmentFaceSource>(source), reserved, id);
  }
  bool RecordEdge(int edge, EnAttachmentEdgeSource source, int a, int id);
  bool RecordEdge(int edge, int source, int a, int id) {
    return RecordEdge(edge, static_cast<EnAttachmentEdgeSource>(source), a, id);
  }

  int FaceCount() const { return static_cast<int>(m_faces.size()); }
  int EdgeCount() const { return static_cast<int>(m_edges.size()); }
  // The entries; the default entry for a bad index.
  FaceEntry GetFaceEntry(int face) const;
  EdgeEntry GetEdgeEntry(int edge) const;

 private:
  std::vector<FaceEntry> m_faces;
  std::vector<EdgeEntry> m_edges;
};

// The faces a loft created, each with the two section coedges it was lofted between.
class ORMO_KERNEL_API CTopolTrackFaceCreated : public CTopolTrackBase {
 public:
  // A side face: {start-section loop, coedge; end-section loop, coedge}, a side of (-1, -1)
  // where the face narrows to a vertex, cap -1. A cap: (-1, -1) twice, cap 0 for the start
  // section's cap and 1 for the end section's.
  struct StruTwoCoedges {
    int startLoop = -1;
    int startCoedge = -1;
    int endLoop = -1;
    int endCoedge = -1;
    int cap = -1;
    bool operator==(const StruTwoCoedges& o) const {
      return startLoop == o.startLoop && startCoedge == o.startCoedge && endLoop == o.endLoop &&
             endCoedge == o.endCoedge && cap == o.cap;
    }
  };

  int Type() const override { return kTrackFaceCreated; }
  CTopolTrackBase* Clone() const override { return new CTopolTrackFaceCreated(*this); }

  // Records (or replaces) the entry of a face, by its index in the body; false for a negative
  // index.
  bool RecordTwoCoedges(int face, const StruTwoCoedges& twoCoedges);
  // The recorded faces, by increasing index, with their entries.
  const std::map<int, StruTwoCoedges>& GetRecordedFaces() const { return m_faces; }
  // The entry of a face; false when the face has none.
  bool GetTwoCoedges(int face, StruTwoCoedges& out) const;

 private:
  std::map<int, StruTwoCoedges> m_faces;
};

// A polyhedral body's conversion to a boundary representation: the facet each new face comes
// from.
class ORMO_KERNEL_API CTopolTrackConversion : public CTopolTrackBase {
 public:
  int Type() const override { return kTrackConversion; }
  CTopolTrackBase* Clone() const override { return new CTopolTrackConversion(*this); }

  // Sizes the map; new entries -1.
  void Resize(int faceCount);
  bool RecordFace(int face, int facet);
  // The facet of a face, -1 for a bad index or an unknown source.
  int GetFacet(int face) const;
  int FaceCount() const { return static_cast<int>(m_facets.size()); }
  const std::vector<int>& GetFaceMap() const { return m_facets; }

 private:
  std::vector<int> m_facets;
};

// MergeFaces: per face of the merged body, the faces of the body before the merge that went
// into it (the candidates, the survivor first); and for each edge index after the merge, the
// edge index before it.
class ORMO_KERNEL_API CTopolTrackMergeFaces : public CTopolTrackBase {
 public:
  int Type() const override { return kTrackMergeFaces; }
  CTopolTrackBase* Clone() const override { return new CTopolTrackMergeFaces(*this); }

  void Resize(int faceCount, int edgeCount);
  bool AddFaceCandidate(int face, int before);
  bool RecordEdge(int edge, int before);
  int FaceCount() const { return static_cast<int>(m_candidates.size()); }
  int EdgeCount() const { return static_cast<int>(m_edges.size()); }
  // Empty for a bad index.
  const std::vector<int>& GetFaceCandidates(int face) const;
  // -1 for a bad index.
  int GetEdgeBefore(int edge) const;

 private:
  std::vector<std::vector<int>> m_candidates;
  std::vector<int> m_edges;
};

// MergeEdges: per edge of the final body, the edges before the merge that went into it.
class ORMO_KERNEL_API CTopolTrackMergeEdges : public CTopolTrackBase {
 public:
  int Type() const override { return kTrackMergeEdges; }
  CTopolTrackBase* Clone() const override { return new CTopolTrackMergeEdges(*this); }

  void Resize(int edgeCount);
  bool AddEdgeCandidate(int edge, int before);
  int EdgeCount() const { return static_cast<int>(m_candidates.size()); }
  const std::vector<int>& GetEdgeCandidates(int edge) const;

 private:
  std::vector<std::vector<int>> m_candidates;
};

// Tracks made from operators and constructions. Every returned track is new and the caller's.
class ORMO_KERNEL_API CNamingTopologySupport {
 public:
  // A one-record track (type 6) for the operator's last operation and the result body it
  // gave; null when the operator kept no history or the body is not its result.
  static CTopolTrack* GetTopolTrackStruBooleanOperate(const CBooleanOperate* op,
                                                      const CBody* result);
  static CTopolTrack* GetTopolTrackStruBooleanOperate(const CBooleanOperate& op,
                                                      const CBody* result) {
    return GetTopolTrackStruBooleanOperate(&op, result);
  }
  // The same for a split into count result bodies (parts[k] may be null: its maps are empty).
  static CTopolTrack* GetTopolTrackStruBooleanOperate(const CBooleanOperate* op,
                                                      CBrepBody* const* parts, int count);
  static CTopolTrack* GetTopolTrackStruBooleanOperate(const CBooleanOperate& op,
                                                      CBrepBody* const* parts, int count) {
    return GetTopolTrackStruBooleanOperate(&op, parts, count);
  }
  // A one-body track holding body k of the last Boolean record of a split track of count
  // bodies; null when the track holds no such record.
  static CTopolTrack* GetOneBodyTopolTrackStruBooleanOperate(const CTopolTrack* splitTrack,
                                                             int count, int k);
  // Appends to track (when not null) a created-face record of a loft from startSection to
  // endSection along the spine, in CSpineLoft's face order: faces 0 and 1 are the caps, then,
  // spine curve by spine curve (an empty spine counts as one curve), one side face per
  // consecutive pair of vertex correspondences, loop by loop (loftIndexPairs per loop, (start
  // vertex, end vertex); empty means vertex i to vertex i; a pair repeating the one before it
  // makes no side). A null body gives an empty record. False when nothing could be recorded for
  // a body that exists.
  static bool TrackMulPathLoftBody(const CBody* body, const CPolygon* startSection,
                                   const CPolygon* endSection, const std::vector<CCurve3d*>& spine,
                                   const std::vector<std::vector<CVec2<int>>>& loftIndexPairs,
                                   CTopolTrack* track);
};

}  // namespace ormo
