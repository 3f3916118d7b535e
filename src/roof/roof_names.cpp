// Stored names of roof faces and edges, and the naming passes over a body.

#include <algorithm>
#include <string>
#include <utility>

#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/geometry.h"
#include "ormo/kernel/mem_stream.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/kernel/variant.h"
#include "roof/roof_internal.h"
#include "skeleton/skeleton.h"

namespace ormo {

// Turns face and edge names into byte records of fixed length, keeps each as a property of its
// face or edge under one key, and reads a default name back where no usable record is stored.
// matchFaceEdgeNames carries names from one body to another by geometry. handleMergeNaming and
// topoNamingEaveFaces then read a name, change a few fields and write the whole record back.
// fillEdgeTopoNaming copies the names of the adjacent faces into each edge; the copies do not
// follow later changes, so face names must be final before it runs.
const char16_t kRoofNameKey[] = u"ROOF_TOPONAME";

namespace {

// The order and widths here are the stored format, and ReadFaceItems must mirror them. The type
// goes out as four raw bytes, so the enum has to stay four bytes wide. A field added here also
// changes the record lengths tested when a variant is read.
void WriteFaceItems(GDbArchive& a, const roofFaceName& n) {
  a.WriteInt32(n.faceIndex);
  a.WriteRaw(&n.faceType, 4);
  a.WriteInt32(n.edgeIndex);
  a.WriteInt32(n.edgeId);
  a.WriteBool(n.subFlag);
  a.WriteInt32(n.subIndex);
}

// All six reads must succeed; a short value leaves the name as it was.
bool ReadFaceItems(GDbArchive& a, roofFaceName& n) {
  roofFaceName r;
  bool ok = a.ReadInt32(r.faceIndex) && a.ReadRaw(&r.faceType, 4) && a.ReadInt32(r.edgeIndex) &&
            a.ReadInt32(r.edgeId) && a.ReadBool(r.subFlag) && a.ReadInt32(r.subIndex);
  if (ok) n = r;
  return ok;
}

// The writer is passed in so that face and edge names share the stream handling. The variant is
// built before Unref, because the bytes it is built from belong to the stream.
template <class Name, class Write>
CVariant NameToVariant(const Name& name, Write write) {
  GMemStream* stream = new GMemStream(true);
  stream->Ref();
  GDbArchiveImpl archive(stream);
  write(archive, name);
  CVariant value(reinterpret_cast<const char*>(stream->GetData()), stream->GetDataSize());
  stream->Unref();
  return value;
}

// Null stands both for an entity without properties and for one whose properties lack a name; the
// readers turn either into the default name.
const CVariant* StoredName(const CGeometry* entity) {
  if (!entity || !entity->GetGeometryProperis()) return nullptr;
  return entity->GetGeometryProperis()->Find(kRoofNameKey);
}

void StoreName(CGeometry* entity, const CVariant& value) {
  if (!entity || !value.IsValid()) return;
  entity->CreateGeometryProperis()->Set(kRoofNameKey, value);
}

}  // namespace

bool roofFaceName::Serialize(GDbArchive& archive) const {
  WriteFaceItems(archive, *this);
  return true;
}

// The result is true even when the bytes run short; the name then keeps its earlier values.
bool roofFaceName::Unserialize(GDbArchive& archive) {
  ReadFaceItems(archive, *this);
  return true;
}

bool roofFaceName::operator==(const roofFaceName& o) const {
  return faceIndex == o.faceIndex && faceType == o.faceType && edgeIndex == o.edgeIndex &&
         edgeId == o.edgeId && subFlag == o.subFlag && subIndex == o.subIndex;
}

bool roofEdgeName::Serialize(GDbArchive& archive) const {
  archive.WriteInt32(edgeSerial);
  archive.WriteInt32(edgeIndex);
  archive.WriteRaw(&edgeType, 4);
  archive.WriteInt32(subIndex);
  archive.WriteInt32(position);
  WriteFaceItems(archive, face1);
  WriteFaceItems(archive, face2);
  return true;
}

// Everything is read into a local record first, since the second face name can fail after the
// first was filled; assigning at the end keeps the caller's name whole.
bool roofEdgeName::Unserialize(GDbArchive& archive) {
  roofEdgeName r;
  bool ok = archive.ReadInt32(r.edgeSerial) && archive.ReadInt32(r.edgeIndex) &&
            archive.ReadRaw(&r.edgeType, 4) && archive.ReadInt32(r.subIndex) &&
            archive.ReadInt32(r.position) && ReadFaceItems(archive, r.face1) &&
            ReadFaceItems(archive, r.face2);
  if (ok) *this = r;
  return true;
}

// The embedded face names count too, so an edge name taken before fillEdgeTopoNaming can differ
// from the same edge's name afterwards.
bool roofEdgeName::operator==(const roofEdgeName& o) const {
  return edgeSerial == o.edgeSerial && edgeIndex == o.edgeIndex && edgeType == o.edgeType &&
         subIndex == o.subIndex && position == o.position && face1 == o.face1 && face2 == o.face2;
}

CVariant RoofFaceNameToVariant(const roofFaceName& name) {
  return NameToVariant(name, [](GDbArchive& a, const roofFaceName& n) { WriteFaceItems(a, n); });
}

CVariant RoofEdgeNameToVariant(const roofEdgeName& name) {
  return NameToVariant(name, [](GDbArchive& a, const roofEdgeName& n) { n.Serialize(a); });
}

// A value of another length is foreign: it reads as the default name, never as a mix of the
// bytes that happen to be there.
bool VariantToRoofFaceName(const CVariant& value, roofFaceName& name) {
  bool ok = false;
  std::string bytes = value.toString(&ok);
  // Five 4-byte fields and one byte for the flag: 5 * 4 + 1 = 21.
  if (!ok || bytes.size() != 21) return false;
  GMemStream stream(false, bytes.data(), bytes.size());
  GDbArchiveImpl archive(&stream);
  return ReadFaceItems(archive, name);
}

bool VariantToRoofEdgeName(const CVariant& value, roofEdgeName& name) {
  bool ok = false;
  std::string bytes = value.toString(&ok);
  // Five 4-byte fields of its own and two face records: 5 * 4 + 2 * 21 = 62. With the length
  // settled here, the reads in Unserialize have all the bytes they need, which is why its result
  // is not consulted.
  if (!ok || bytes.size() != 62) return false;
  GMemStream stream(false, bytes.data(), bytes.size());
  GDbArchiveImpl archive(&stream);
  name.Unserialize(archive);
  return true;
}

void WriteRoofFaceName(CGeometry* entity, const roofFaceName& name) {
  StoreName(entity, RoofFaceNameToVariant(name));
}

void WriteRoofEdgeName(CGeometry* entity, const roofEdgeName& name) {
  StoreName(entity, RoofEdgeNameToVariant(name));
}

// A missing or foreign value gives the default name, so callers can test the type or index
// directly without asking whether a name exists.
roofFaceName ReadRoofFaceName(const CGeometry* entity) {
  roofFaceName name;
  if (const CVariant* value = StoredName(entity)) VariantToRoofFaceName(*value, name);
  return name;
}

roofEdgeName ReadRoofEdgeName(const CGeometry* entity) {
  roofEdgeName name;
  if (const CVariant* value = StoredName(entity)) VariantToRoofEdgeName(*value, name);
  return name;
}

roofEdgeName CRoofBuilder::getRoofEdgeTopoName(CEdge* edge) const { return ReadRoofEdgeName(edge); }

roofFaceName CRoofBuilder::getRoofFaceTopoName(CFace* face) const { return ReadRoofFaceName(face); }

// A merged slope or underside face stands for several footprint edges: its open edges are
// numbered in the order of their footprint edge indices. The sort is stable so that equal
// indices keep the loop order and a rebuild numbers them the same way.
void CRoofBuilder::handleMergeNaming(CBrepBody*& body) {
  if (!body) return;
  for (int f = 0; f < body->FaceCount(); ++f) {
    CFace* face = body->GetFace(f);
    roofFaceName name = ReadRoofFaceName(face);
    if (name.faceType != RoofFaceSlope && name.faceType != RoofFaceBottom) continue;
    CLoopEx* loop = face->GetLoopEx(0);
    if (!loop) continue;
    std::vector<std::pair<CEdge*, int>> pairs;
    for (int c = 0; c < loop->CoedgeCount(); ++c) {
      CEdge* edge = body->GetEdge(loop->GetCoedgeEx(c)->GetEdgeIndex());
      // Only edges with a free side are numbered; an edge with faces on both sides is interior to
      // the shell.
      if (!edge || (!edge->IsSideEmpty(0) && !edge->IsSideEmpty(1))) continue;
      roofEdgeName edgeName = ReadRoofEdgeName(edge);
      if (edgeName.edgeType == RoofEdgeGable) continue;
      pairs.emplace_back(edge, edgeName.edgeIndex);
    }
    // A face with a single open edge keeps its flag as it was, though that edge still receives
    // sub-index 0 below.
    if (pairs.size() > 1) {
      name.subFlag = true;
      WriteRoofFaceName(face, name);
    }
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    // The sub-index is the rank after sorting, not the footprint index: open edges with footprint
    // indices 5, 2, 2 in loop order sort to 2, 2, 5 and get 0, 1, 2, the two equal ones in loop
    // order. The name is read again so that its other fields survive the write.
    for (size_t i = 0; i < pairs.size(); ++i) {
      roofEdgeName edgeName = ReadRoofEdgeName(pairs[i].first);
      edgeName.subIndex = static_cast<int>(i);
      WriteRoofEdgeName(pairs[i].first, edgeName);
    }
  }
}

namespace {

// The first face of source on a surface of the same type that holds the start of every
// coedge of target face f's outer loop.
CFace* MatchingFace(CBrepBody* source, CFace* f) {
  CLoopEx* loop = f->GetLoopEx(0);
  if (!loop || !f->Surface()) return nullptr;
  for (int g = 0; g < source->FaceCount(); ++g) {
    CFace* candidate = source->GetFace(g);
    if (!candidate->Surface() || candidate->Surface()->Type() != f->Surface()->Type()) continue;
    CSurfaceMindist dist(candidate->Surface(), true);
    bool all = true;
    // Start points suffice because in a closed loop each coedge ends where the next begins. The
    // candidate's own loops are not consulted, so where several source surfaces hold all the
    // points, the lowest face index wins.
    for (int c = 0; c < loop->CoedgeCount() && all; ++c) {
      CVec3<double> p = f->Surface()->GetPoint(loop->GetCoedge(c)->StartPoint());
      all = dist.SetQueryPoint(p) && dist.GetDistance() <= 10 * g_DistEpsilon;
    }
    if (all) return candidate;
  }
  return nullptr;
}

// The first source edge of the same curve type that holds both ends and the middle of e. The
// middle point separates curves that share their ends, such as two arcs over one chord. The ends
// need not coincide with the source's, so an edge that is a piece of a longer source edge matches
// it, and several pieces can take the same name.
CEdge* MatchingEdge(CBrepBody* source, CEdge* e) {
  CCurve3d* curve = e->Curve();
  if (!curve) return nullptr;
  CInterval<double> r = curve->GetRange();
  CVec3<double> probes[3] = {curve->StartPoint(), curve->EndPoint(),
                             curve->GetPoint(0.5 * (r.low + r.high))};
  for (int g = 0; g < source->EdgeCount(); ++g) {
    CEdge* candidate = source->GetEdge(g);
    if (!candidate->Curve() || candidate->Curve()->Type() != curve->Type()) continue;
    CCurve3dMindist dist(candidate->Curve(), true);
    bool all = true;
    for (const CVec3<double>& p : probes)
      all = all && dist.SetQueryPoint(p) && dist.GetDistance() <= 10 * g_DistEpsilon;
    if (all) return candidate;
  }
  return nullptr;
}

}  // namespace

// Gives target the names of source wherever the geometry agrees. CopyPropertiesFrom is not limited
// to the name key. A face without a match is left as it is, while an edge without one gets a
// second chance against the footprint.
void CRoofBuilder::matchFaceEdgeNames(CBrepBody*& source, CBrepBody*& target) {
  if (!source || !target) return;
  for (int f = 0; f < target->FaceCount(); ++f) {
    CFace* face = target->GetFace(f);
    if (CFace* g = MatchingFace(source, face)) face->CopyPropertiesFrom(*g);
  }
  CPlane ground;
  ground.Create(CVec3<double>(0, 0, 0), CVec3<double>(0, 0, 1));
  for (int e = 0; e < target->EdgeCount(); ++e) {
    CEdge* edge = target->GetEdge(e);
    if (CEdge* g = MatchingEdge(source, edge)) {
      edge->CopyPropertiesFrom(*g);
      continue;
    }
    if (!edge->Curve()) continue;
    // The edge is flattened onto z = 0 because the footprint curves are plane curves, so an edge
    // at any height can be matched with the footprint edge below it.
    CCurve2d* plan = ProjectToPlane(edge->Curve(), &ground);
    if (!plan) continue;
    CInterval<double> r = plan->GetRange();
    CVec2<double> probes[3] = {plan->StartPoint(), plan->EndPoint(),
                               plan->GetPoint(0.5 * (r.low + r.high))};
    for (size_t i = 0; i < m_edges.size(); ++i) {
      bool all = true;
      for (const CVec2<double>& p : probes)
        all = all && isPointOnCurve2d(p, m_edges[i]->curve, m_eps);
      if (!all) continue;
      // Starts from a default name, so earlier fields are not kept: target edge 12 above footprint
      // edge 3 gets serial 12, index 3 and the boundary type. The lowest matching footprint index
      // wins, and the break leaves only the inner loop, so the projected curve is still freed.
      roofEdgeName name;
      name.edgeSerial = e;
      name.edgeIndex = static_cast<int>(i);
      name.edgeType = RoofEdgeBoundary;
      WriteRoofEdgeName(edge, name);
      break;
    }
    plan->Free();
  }
}

// An eave face takes the lowest footprint edge index among the undersides next to it.
void CRoofBuilder::topoNamingEaveFaces(CBrepBody*& body) {
  if (!body) return;
  for (int f = 0; f < body->FaceCount(); ++f) {
    CFace* face = body->GetFace(f);
    roofFaceName name = ReadRoofFaceName(face);
    if (name.faceType != RoofFaceEave) continue;
    // The body's edge count serves as the upper bound of the search. With undersides of index 4
    // and 1 next to the face, 1 is taken together with that underside's edge id. With no underside
    // there, the edge count itself is stored, with id 0.
    int best = body->EdgeCount();
    int id = 0;
    for (int l = 0; l < face->LoopCount(); ++l) {
      CLoopEx* loop = face->GetLoopEx(l);
      for (int c = 0; c < loop->CoedgeCount(); ++c) {
        CCoedgeEx* twin = loop->GetCoedgeEx(c)->GetTwinCoedge();
        if (!twin || !twin->Face()) continue;
        roofFaceName across = ReadRoofFaceName(twin->Face());
        if (across.faceType == RoofFaceBottom && across.edgeIndex < best) {
          best = across.edgeIndex;
          id = across.edgeId;
        }
      }
    }
    name.edgeIndex = best;
    name.edgeId = id;
    WriteRoofFaceName(face, name);
  }
}

// Without edge ids the body leaves with no names at all. After that every name reads as the
// default, so passes that depend on names must come earlier.
void CRoofBuilder::fillEdgeTopoNaming(CBrepBody*& body) {
  if (!body) return;
  if (m_edgeIds.empty()) {
    auto strip = [](CGeometry* entity) {
      if (entity && entity->GetGeometryProperis())
        entity->GetGeometryProperis()->Remove(kRoofNameKey);
    };
    for (int f = 0; f < body->FaceCount(); ++f) strip(body->GetFace(f));
    for (int e = 0; e < body->EdgeCount(); ++e) strip(body->GetEdge(e));
    return;
  }
  for (int e = 0; e < body->EdgeCount(); ++e) {
    CEdge* edge = body->GetEdge(e);
    roofEdgeName name = ReadRoofEdgeName(edge);
    // An open edge has no face on one side; a null face reads as the default name, which then
    // marks the free side.
    name.face1 = ReadRoofFaceName(edge->GetFace(0));
    name.face2 = ReadRoofFaceName(edge->GetFace(1));
    WriteRoofEdgeName(edge, name);
  }
}

// Replaces the whole record: the footprint index, sub-index, position and both face names return
// to their defaults.
void WriteOwnEdgeName(CEdge* edge, int index, RoofEdgeType type) {
  roofEdgeName name;
  name.edgeSerial = index;
  name.edgeType = type;
  WriteRoofEdgeName(edge, name);
}

}  // namespace ormo
