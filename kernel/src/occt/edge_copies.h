#pragma once

// The copies of a shape's edges that our bodies need so that every edge has at most two faces.
//
// Open CASCADE lets an edge be shared by more than two faces: two solids of one result that
// touch along a line share it (a union of bodies meeting only along an edge gives such solids),
// and one solid whose boundary pinches along a line uses it four times. Our edges have two
// sides. So the faces that use an edge are grouped, and each group becomes an edge of its own:
//  - the faces of one lump (a solid, or the free faces and shells together) form a group;
//  - within a solid, an edge used by four or more faces is split into pairs of faces that bound
//    one wedge of material: going round the edge from a face towards the material behind it,
//    the next face met is its partner. The pairs must agree both ways, otherwise (faces lying
//    on each other, a seam used by the same face) the edge stays whole.
// Groups are numbered by their first face in the order given, so that edges numbered by first
// use stay numbered that way. Nothing here changes the shape.
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <map>
#include <utility>
#include <vector>

namespace ormo::occt {

class EdgeCopies {
 public:
  // faces: the faces in our order, as oriented in the shape; lump[i] the lump of face i;
  // solid[l] true when lump l is a closed solid.
  EdgeCopies(const std::vector<TopoDS_Face>& faces, const std::vector<int>& lump,
             const std::vector<bool>& solid);

  // The copy of edge edge that face face uses: 0 for an edge that needs no copies.
  int CopyOf(int face, const TopoDS_Shape& edge) const;

 private:
  TopTools_IndexedMapOfShape m_edges;
  std::map<std::pair<int, int>, int> m_copy;  // (edge, face) -> copy, for copies above 0
};

}  // namespace ormo::occt
