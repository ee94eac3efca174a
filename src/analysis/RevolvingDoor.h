#pragma once
// The t-element subsets of {0, ..., n-1} in revolving-door order: from one subset to the next, one
// element leaves and one enters. This is Algorithm R of Knuth, The Art of Computer Programming,
// vol. 4A, sect. 7.2.1.3 (after Payne and Ives, ACM TOMS 5, 1979), whose order is the
// "revolving-door" Gray code of Nijenhuis and Wilf.
#include <vector>

namespace tevra {

class TRevolvingDoor {
 public:
  // 0 < t < n; the first subset is {0, ..., t-1}.
  TRevolvingDoor(int n, int t) : t_(t), c_(static_cast<std::size_t>(t) + 3, 0) {
    for (int j = 1; j <= t; ++j) c_[j] = j - 1;
    c_[t + 1] = n;
    c_[t + 2] = 0;  // makes the test of step R5 fail past c[t + 1], which ends the order
  }

  // The current subset: Element(1) < ... < Element(t).
  int Element(int j) const { return c_[j]; }

  // Moves to the next subset and gives the element that left and the one that entered; false (and
  // no change) after the last subset.
  bool Next(int& out, int& in) {
    int* c = c_.data();
    int j;
    if (t_ & 1) {
      if (c[1] + 1 < c[2]) {  // R3, t odd: c1 moves up
        out = c[1]++;
        in = c[1];
        return true;
      }
      j = 2;
    } else {
      if (c[1] > 0) {  // R3, t even: c1 moves down
        out = c[1]--;
        in = c[1];
        return true;
      }
      j = 2;
      goto tryIncrease;
    }
    for (;;) {
      // R4 (here c[j] = c[j-1] + 1): try to decrease c[j].
      if (j > t_) return false;
      if (c[j] >= j) {
        out = c[j];
        in = j - 2;
        c[j] = c[j - 1];
        c[j - 1] = j - 2;
        return true;
      }
      ++j;
    tryIncrease:
      // R5 (here c[j-1] = j - 2): try to increase c[j].
      if (c[j] + 1 < c[j + 1]) {
        out = j - 2;
        in = c[j] + 1;
        c[j - 1] = c[j];
        c[j] += 1;
        return true;
      }
      ++j;
      if (j > t_) return false;
    }
  }

 private:
  int t_;
  std::vector<int> c_;  // c[1..t], c[t+1] = n, c[t+2] a stop
};

}  // namespace tevra
