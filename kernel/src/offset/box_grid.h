#pragma once

// Boxes of the wavefront's edges and a uniform grid over them, so that the search for events
// and the cutting at crossings meet only the edges near each other rather than every pair.

#include <algorithm>
#include <cmath>
#include <vector>

#include "ormo/kernel/box.h"
#include "ormo/kernel/vec.h"

namespace ormo {
namespace wavefront {

using Vec2 = CVec2<double>;

// Grows a box that holds something already by p.
inline void BoxGrow(CBox2<double>& box, const Vec2& p) {
  box.min.x = std::min(box.min.x, p.x);
  box.min.y = std::min(box.min.y, p.y);
  box.max.x = std::max(box.max.x, p.x);
  box.max.y = std::max(box.max.y, p.y);
}

// Grows box by p; an empty box becomes the point.
inline void BoxAdd(CBox2<double>& box, const Vec2& p, bool& empty) {
  if (empty) {
    box.min = box.max = p;
    empty = false;
    return;
  }
  BoxGrow(box, p);
}

// Whether the boxes come within tol of each other.
inline bool BoxesMeet(const CBox2<double>& a, const CBox2<double>& b, double tol) {
  return a.min.x <= b.max.x + tol && b.min.x <= a.max.x + tol && a.min.y <= b.max.y + tol &&
         b.min.y <= a.max.y + tol;
}

// A uniform grid over boxes: the boxes near a query without a test of every pair.
class BoxGrid {
 public:
  BoxGrid(const std::vector<CBox2<double>>& boxes, double margin)
      : m_boxes(boxes), m_margin(margin), m_stamp(boxes.size(), -1) {
    CBox2<double> all;
    bool empty = true;
    for (const CBox2<double>& b : boxes) {
      BoxAdd(all, b.min, empty);
      BoxAdd(all, b.max, empty);
    }
    int n = static_cast<int>(boxes.size());
    m_side = std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)))), 1, 256);
    m_x0 = all.min.x - margin;
    m_y0 = all.min.y - margin;
    double width = std::max(all.max.x - all.min.x, all.max.y - all.min.y) + 2 * margin;
    m_cell = width > 0 && std::isfinite(width) ? width / m_side : 1;
    // Cells as one list of ids in cell order (counted first, then filled in order of i).
    const size_t cells = static_cast<size_t>(m_side) * m_side;
    m_first.assign(cells + 1, 0);
    std::vector<int> range(4 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      int* r = &range[4 * static_cast<size_t>(i)];
      Range(boxes[i], r[0], r[1], r[2], r[3]);
      for (int y = r[1]; y <= r[3]; ++y) {
        for (int x = r[0]; x <= r[2]; ++x) ++m_first[static_cast<size_t>(y) * m_side + x + 1];
      }
    }
    for (size_t c = 0; c < cells; ++c) m_first[c + 1] += m_first[c];
    m_ids.resize(m_first[cells]);
    std::vector<size_t> fill(m_first.begin(), m_first.end() - 1);
    for (int i = 0; i < n; ++i) {
      const int* r = &range[4 * static_cast<size_t>(i)];
      for (int y = r[1]; y <= r[3]; ++y) {
        for (int x = r[0]; x <= r[2]; ++x) m_ids[fill[static_cast<size_t>(y) * m_side + x]++] = i;
      }
    }
  }

  // Calls f(i) once for every box within the margin of q with i > above, in increasing order
  // of i.
  template <class F>
  void Near(const CBox2<double>& q, F f, int above = -1) {
    ++m_query;
    m_found.clear();
    int x0, y0, x1, y1;
    Range(q, x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const size_t c = static_cast<size_t>(y) * m_side + x;
        for (size_t k = m_first[c]; k < m_first[c + 1]; ++k) {
          int i = m_ids[k];
          if (i <= above || m_stamp[i] == m_query) continue;
          m_stamp[i] = m_query;
          if (BoxesMeet(m_boxes[i], q, m_margin)) m_found.push_back(i);
        }
      }
    }
    std::sort(m_found.begin(), m_found.end());
    for (int i : m_found) f(i);
  }

 private:
  int Cell(double v, double origin) const {
    double c = std::floor((v - origin) / m_cell);
    if (!(c > 0)) return 0;
    return c >= m_side - 1 ? m_side - 1 : static_cast<int>(c);
  }
  void Range(const CBox2<double>& b, int& x0, int& y0, int& x1, int& y1) const {
    x0 = Cell(b.min.x - m_margin, m_x0);
    y0 = Cell(b.min.y - m_margin, m_y0);
    x1 = Cell(b.max.x + m_margin, m_x0);
    y1 = Cell(b.max.y + m_margin, m_y0);
  }

  const std::vector<CBox2<double>>& m_boxes;
  double m_margin;
  std::vector<int> m_stamp;
  std::vector<int> m_found;
  int m_query = 0;
  int m_side = 1;
  double m_x0 = 0, m_y0 = 0, m_cell = 1;
  std::vector<size_t> m_first;  // cell c holds m_ids[m_first[c]] .. m_ids[m_first[c + 1] - 1]
  std::vector<int> m_ids;
};

}  // namespace wavefront
}  // namespace ormo
