// The threading contract of the builders: one builder per thread, each thread with its own
// inputs, gives the same bodies as one thread building them all (compared bit for bit through
// a digest of every face, edge, volume, area and tag).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ormo/archi_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/nurbs_surface.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

// FNV-1a over the bytes of the values fed to it: equal digests mean equal bits.
class Digest {
 public:
  void Add(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) m_hash = (m_hash ^ p[i]) * 1099511628211ull;
  }
  void Add(double x) { Add(&x, sizeof x); }
  void Add(int x) { Add(&x, sizeof x); }
  void Add(const V3& p) {
    Add(p.x);
    Add(p.y);
    Add(p.z);
  }
  std::uint64_t Value() const { return m_hash; }

 private:
  std::uint64_t m_hash = 14695981039346656037ull;
};

// The digest of a body: its kind, the B-rep's faces (surface type, sense, loops and their
// pcurves' ends) and edges (curve ends), its volume and area, and the builder's tags for it.
std::uint64_t DigestOf(GArchiBodyBuilder& builder, CBody* body) {
  Digest d;
  if (!body) return d.Value();
  d.Add(body->Type());
  Owned<CBrepBody> copy(body->Type() == CBody::kBodyBrep ? nullptr : body->CreateBrepBody());
  const CBrepBody* brep = copy ? copy.get() : static_cast<const CBrepBody*>(body);
  if (brep) {
    d.Add(brep->FaceCount());
    for (int f = 0; f < brep->FaceCount(); ++f) {
      const CFace* face = brep->GetFace(f);
      d.Add(face->Surface() ? face->Surface()->Type() : -1);
      d.Add(face->GetSameDir() ? 1 : 0);
      for (int l = 0; l < face->LoopCount(); ++l)
        for (int k = 0; k < face->GetLoop(l)->CoedgeCount(); ++k) {
          const CCurve2d* c = face->GetLoop(l)->GetCurve(k);
          const V2 a = c->GetPoint(c->StartT()), b = c->GetPoint(c->EndT());
          d.Add(V3{a.x, a.y, b.x});
          d.Add(b.y);
        }
    }
    d.Add(brep->EdgeCount());
    for (int e = 0; e < brep->EdgeCount(); ++e) {
      const CCurve3d* c = brep->GetEdge(e)->Curve();
      if (!c) continue;
      d.Add(c->StartPoint());
      d.Add(c->EndPoint());
    }
  }
  d.Add(BodyVolume(*body));
  d.Add(BodyArea(*body));
  auto tags = builder.FaceTags().find(body);
  if (tags != builder.FaceTags().end())
    for (int t : tags->second) d.Add(t);
  return d.Value();
}

// One build: a builder method called with inputs the job makes itself.
using Job = std::function<CBody*(GArchiBodyBuilder&)>;

CCoord3<double> Tilted(double tilt) {
  return CCoord3<double>({0, 0, 0}, {std::cos(tilt), 0, -std::sin(tilt)}, {0, 1, 0},
                         {std::sin(tilt), 0, std::cos(tilt)});
}

Owned<CPolygon> Rectangle(double x0, double y0, double x1, double y1) {
  const V2 corners[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  return Owned<CPolygon>(new CPolygon(corners, 4));
}

// Walls of every curve kind, tilted round columns (a Boolean intersection each), prisms,
// flights, a window (a ruled extrusion), a cut wall, a terrain, and a wall shell.
std::vector<Job> MixedJobs() {
  std::vector<Job> jobs;
  jobs.push_back([](GArchiBodyBuilder& b) {
    Owned<CCurve2d> line(new CLine2d({0, 0}, {6000, 1000}));
    return b.WallBody(line.get(), 120, 240, 0, 0, 3000, 0, 3000);
  });
  jobs.push_back([](GArchiBodyBuilder& b) {
    Owned<CCurve2d> arc(new CArc2d(V2{3000, 3000}, 3000.0, kPi, 1.5 * kPi, 1));
    return b.WallBody(arc.get(), 100, 200, 0.1, 0, 3000, 500, 2800);
  });
  jobs.push_back([](GArchiBodyBuilder& b) {
    const V2 points[5] = {{0, 0}, {2500, 1500}, {5000, 0}, {7500, -1000}, {10000, 500}};
    const V2 tangents[5] = {};
    const double params[5] = {0, 2915, 5830, 8523, 10629};
    Owned<CCurve2d> curve(new CNurbsCurve2d(5, points, tangents, params));
    return b.WallBody(curve.get(), 120, 240, 0, 0, 3000, 0, 3000);
  });
  jobs.push_back([](GArchiBodyBuilder& b) {
    const CCoord3<double> frame({100, 200, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    Owned<CCurve2d> line(new CLine2d({0, 0}, {5000, 0}));
    return b.WallBody(frame, line.get(), 0.1, 240, 0, 3000, 2500, 0, false, false, {0.2, 0, 1},
                      {0, -0.1, -1});
  });
  for (double degrees : {5.0, 13.65, 40.0})
    jobs.push_back([degrees](GArchiBodyBuilder& b) {
      return b.VariantCircleColumn(Tilted(degrees * kPi / 180), 300, 200, 3000);
    });
  jobs.push_back([](GArchiBodyBuilder& b) {
    Owned<CPolygon> section = Rectangle(-200, -150, 200, 150);
    return b.UniformColumn(Tilted(0.3), section.get(), 2800);
  });
  jobs.push_back([](GArchiBodyBuilder& b) {
    Owned<CPolygon> footprint = Rectangle(0, 0, 4000, 1200);
    Owned<CPlane> ground(
        new CPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1e100, 1e100}, {-1e100, 1e100}));
    return b.TrapezoidFlight(footprint.get(), ground.get(), 150, 175, 2800, 0, true, false);
  });
  jobs.push_back([](GArchiBodyBuilder& b) {
    return b.SpiralFlight({0, 0}, 1200, 150, 800, 800, 1.5 * kPi, 0, 3000, false, 175, false, true);
  });
  jobs.push_back([](GArchiBodyBuilder& b) {
    const CArc2d arc({0, 0}, 5000, 0.0, kPi / 2, 1);
    Owned<CPolygon> section = Rectangle(-400, 0, 400, 1200);
    const V3 point{5000 * std::cos(kPi / 5), 5000 * std::sin(kPi / 5), 900};
    return b.WindowBody(CCoord3<double>(), &arc, 100, 200, section.get(), point, 0);
  });
  jobs.push_back([](GArchiBodyBuilder& b) {
    Owned<CNurbsSurface> hills(new CNurbsSurface(3, 3, 4, 4));
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i)
        hills->SetCtrlPt(
            i, j, {4000.0 * i / 3, 3000.0 * j / 3, 400 + 100 * std::sin(1.7 * i + 2.3 * j), 1});
    return b.CreateLandBody(hills.get(), 0, 0.01);
  });
  jobs.push_back([](GArchiBodyBuilder& b) {
    Owned<CCurve2d> arc(new CArc2d(V2{0, 0}, 2000.0, 0.0, 1.5, 1));
    return b.WallShell(arc.get(), 0, 3000, CCoord3<double>());
  });
  return jobs;
}

// Runs the jobs in the given order on its own builder; digests[k] for job k.
void RunJobs(const std::vector<Job>& jobs, const std::vector<int>& order,
             std::vector<std::uint64_t>& digests) {
  GArchiBodyBuilder builder;
  digests.assign(jobs.size(), 0);
  for (int k : order) {
    CBody* body = jobs[k](builder);
    digests[k] = DigestOf(builder, body);
    if (body) {
      builder.EraseFaceTags(body);
      body->Free();
    }
  }
}

TEST(ThreadedBuilds, SameBodiesAsOneThread) {
  const std::vector<Job> jobs = MixedJobs();
  std::vector<int> forward(jobs.size());
  for (size_t k = 0; k < jobs.size(); ++k) forward[k] = static_cast<int>(k);
  std::vector<std::uint64_t> alone;
  RunJobs(jobs, forward, alone);
  for (size_t k = 0; k < jobs.size(); ++k) EXPECT_NE(alone[k], Digest().Value()) << "job " << k;

  // Four threads, each running every job, in turns that differ from thread to thread so that
  // different builders run at once.
  constexpr int kThreads = 4;
  std::vector<std::vector<std::uint64_t>> digests(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    std::vector<int> order(forward);
    std::rotate(order.begin(), order.begin() + (t * 3) % order.size(), order.end());
    if (t % 2) std::reverse(order.begin(), order.end());
    threads.emplace_back([&jobs, &digests, t, order] { RunJobs(jobs, order, digests[t]); });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t)
    for (size_t k = 0; k < jobs.size(); ++k)
      EXPECT_EQ(digests[t][k], alone[k]) << "thread " << t << ", job " << k;
}

}  // namespace
}  // namespace ormo
