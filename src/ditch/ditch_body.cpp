#include <algorithm>

#include "ditch/ditch_internal.h"
#include "ormo/archi_builder.h"
#include "ormo/frame.h"

namespace ormo {

// One connected ground piece: sections where the piece's edges cross the centre plane, lofted
// and cut by the piece swept down when every section spans the strip cleanly.
CBody* GArchiBodyBuilder::CreateDitchBody(CBrepBody* ground, const CVec2<double>& start,
                                          const CVec2<double>& end, double depth, double coreWidth,
                                          double topMargin, double bottomMargin, double tolerance) {
  if (!ground || ground->IsEmpty()) return nullptr;
  // The plan-position buckets need a positive cell.
  if (!SectionPointBuckets::IsUsableTolerance(tolerance)) return nullptr;
  CBrepBody* work = ground->Clone();
  ScopeGuard releaseWork([&] { ReleaseObject(work); });
  DitchPiece piece(
      DitchValues(start, end, depth, coreWidth, topMargin, bottomMargin, tolerance, *work));

  if (work->FaceCount() == 1 && work->AllPlanes()) {
    GArchiBodyBuilder fresh(true);
    return fresh.CreateDitchByEachFace(ground, start, end, depth, coreWidth, topMargin,
                                       bottomMargin, tolerance);
  }
  // Too many faces for the sections to describe the ground between them.
  if (work->FaceCount() > 12) return piece.FallbackDitch(work);

  SectionPointBuckets buckets(tolerance);
  DitchSectionRow sections = piece.CollectEdgeSections(*work, buckets);
  if (sections.size() < 2) return piece.FallbackDitch(work);
  const auto unclean = std::count_if(sections.begin(), sections.end(),
                                     [](const DitchSectionRecord& s) { return !s.split; });
  if (unclean == 0) return piece.BuildDitchFromSections(sections, work);

  // Some section does not span the strip cleanly: the whole piece by the offset ditch (planar
  // ground) or the extrusion ditch, when it gives a valid body.
  CBody* whole =
      work->AllPlanes()
          ? CreateDitchBodyByOffset(work, start, end, depth, coreWidth, topMargin, bottomMargin)
          : CreateDitchBodyByExtrude(work, start, end, depth, coreWidth, topMargin, bottomMargin);
  const bool accepted = whole && (unclean == 1 ? whole->IsStrictlyValid() : whole->IsValid(0x101F));
  if (accepted) return whole;
  ReleaseObject(whole);
  // Otherwise the piece is cut by vertical planes beside the unclean sections: the clean runs
  // are lofted, the parts around unclean sections go to the fallback chain.
  if (unclean == 1) {
    const auto m = std::find_if(sections.begin(), sections.end(),
                                [](const DitchSectionRecord& s) { return !s.split; });
    return piece.BuildAroundUncleanSection(work, sections, static_cast<int>(m - sections.begin()),
                                           ground);
  }
  return piece.BuildAroundUncleanSections(work, sections, ground);
}

}  // namespace ormo
