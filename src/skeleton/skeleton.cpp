// The engine's face for its callers: ssSkeleton forwards to the engine behind it, and the
// release of the callers' rings.

#include "skeleton/skeleton.h"

#include "skeleton/skeleton_internal.h"

namespace ormo {

ssSkeleton::ssSkeleton() : m_engine(new skeleton::Engine), m_faces(m_engine->m_faces) {}

ssSkeleton::~ssSkeleton() = default;

void ssSkeleton::AddOuterPolygon(std::vector<tLine*>* ring) { m_engine->AddOuterPolygon(ring); }

void ssSkeleton::AddInnerPolygon(std::vector<tLine*>* ring) { m_engine->AddInnerPolygon(ring); }

void ssSkeleton::SetCollinearMode(int mode) { m_engine->SetCollinearMode(mode); }

bool ssSkeleton::ExtractSkeleton(double maxHeight) { return m_engine->ExtractSkeleton(maxHeight); }

bool ssSkeleton::ExtractSkeletonClipped(double maxHeight) {
  return m_engine->ExtractSkeletonClipped(maxHeight);
}

void DestroyTLineVector(std::vector<tLine*>& ring) {
  for (tLine*& record : ring) {
    if (!record) continue;
    if (record->segment) {
      record->segment->Free();
      record->segment = nullptr;
    }
    delete record;
    record = nullptr;
  }
  std::vector<tLine*>().swap(ring);
}

}  // namespace ormo
