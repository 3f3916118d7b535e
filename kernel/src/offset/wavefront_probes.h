#pragma once

// The probes of the event search: continuous functions of t over a wavefront's topology whose
// roots are its events (wavefront_probes.cpp), and the steps that turn their changes of sign
// between samples into the search's result. The search itself, sampled or kept between
// searches, is in wavefront_events.cpp and wavefront_kinetic.cpp.

#include <cstddef>
#include <vector>

#include "offset/wavefront.h"

namespace ormo {
namespace wavefront {

enum class ProbeKind { kLength, kRadius, kJoin, kVertex, kTangentLine, kTangentArc, kWrap };

struct Probe {
  ProbeKind kind;
  int loop;
  int index;       // edge (length, radius, tangent), join (join, vertex)
  int loop2 = -1;  // contacts: the other edge
  int index2 = -1;
  int variant = 0;  // tangents: which side or which kind of touch
};

constexpr int kSamples = 32;

inline bool Contact(ProbeKind k) {
  return k == ProbeKind::kVertex || k == ProbeKind::kTangentLine || k == ProbeKind::kTangentArc;
}

// The probe's value in the frame f.
double Value(const Probe& p, const State& st, const Frame& f, double radiusFloor);
// The probe's value at t, evaluated from the joins it needs only; arcs' sweeps are taken near
// those of the frame ref (an earlier time of the same topology; null for lines). False when a
// join fails.
bool ProbeAt(const Probe& p, const State& st, double t, const Frame* ref, double floor,
             double& value);
// Whether a contact probe's root at t is a real touch (ref as for ProbeAt).
bool ContactHits(const Probe& p, const State& st, double t, const Frame* ref, double tol);

struct Root {
  double t;
  Probe probe;
};

// Sample k of kSamples + 1 from t0 to tEnd.
inline double SampleTime(double t0, double tEnd, int k) { return t0 + (tEnd - t0) * k / kSamples; }

// Edge lengths, radii, wraps and half-chords of joins with a circle, in order, to emit.
template <class Emit>
void LocalProbes(const Engine& eng, const State& st, Emit emit) {
  for (int l = 0; l < static_cast<int>(st.loops.size()); ++l) {
    const Loop& loop = st.loops[l];
    int n = static_cast<int>(loop.edges.size());
    for (int i = 0; i < n; ++i) {
      const Edge& e = loop.edges[i];
      if (!e.closed) emit(Probe{ProbeKind::kLength, l, i});
      if (e.car.arc) emit(Probe{ProbeKind::kRadius, l, i});
      // An open arc of a polygon whose ends come round to meet pinches its loop.
      if (e.car.arc && !e.closed && !loop.open && eng.Options().contacts) {
        emit(Probe{ProbeKind::kWrap, l, i});
      }
      if (!e.closed && !(loop.open && i == n - 1) && loop.joins[i].kind == JoinKind::kCross &&
          (e.car.arc || loop.edges[(i + 1) % n].car.arc)) {
        emit(Probe{ProbeKind::kJoin, l, i});
      }
    }
  }
}

// What a scan of the probes needs of the search.
struct ScanContext {
  const State& st;
  double tol;    // contacts within this of an edge's extent (mm)
  double noise;  // contacts: the band about zero that counts as touching (mm)
  double window;
};

// Which side a probe of the kind leaves from between the values va and vb (0: it does not
// change sign).
int Crossing(const ScanContext& sc, ProbeKind kind, double va, double vb);
// The root of probe p between the samples at ta and tb, narrowed by bisection on the side the
// probe starts from; false for a contact that touches outside the edges' extents. ref: a frame
// of the same topology at or before ta, whose sweeps the arcs follow (null for lines).
bool Narrow(const ScanContext& sc, const Probe& p, double floor, int side, double ta, double tb,
            const Frame* ref, double& at);

// One change of sign of a probe between the samples s - 1 and s; k: the probe's place in the
// order in which the probes are made.
struct Firing {
  int s;
  size_t k;
  int side;
  Probe probe;
  int narrowed = 0;  // 1: Narrow found root, -1: it found none, 0: not asked yet
  double root = 0;
};

// Narrow for the firing, asked once.
bool NarrowFiring(const ScanContext& sc, double t0, double tEnd, Firing& f);

// The bound on how far a probe of lines, evaluated in floating point, strays from the line
// through its values at two times (mm); unit: the rounding unit of the coordinates.
double LinearError(const State& st, const Probe& p, double unit);
// The sign changes of probe p (the k-th made) over the samples from t0 to tEnd of a wavefront
// of lines, from its values v0 and vEnd at the two ends; err: its LinearError.
void LinearFirings(const ScanContext& sc, const Probe& p, size_t k, double t0, double tEnd,
                   double err, double v0, double vEnd, std::vector<Firing>& out);
// The roots of the firings of a linear search from t0 to tEnd, as a scan interval by interval
// finds them.
std::vector<Root> RootsOfFirings(const ScanContext& sc, std::vector<Firing>& firings, double t0,
                                 double tEnd);
// The uids of the edges a probe reads: its edge (both edges of a vertex or join) and the other.
void TouchedBy(const State& st, const Probe& p, std::vector<int>& out);
// The search's result: the earliest root and every other within the window after it, or the
// joins that stop evaluating (failing, from failTime on; failTime < 0 for none) when that
// comes first.
EventSearch Gather(const State& st, const std::vector<Root>& roots, double failTime,
                   const std::vector<int>& failing, double window);

}  // namespace wavefront
}  // namespace ormo
