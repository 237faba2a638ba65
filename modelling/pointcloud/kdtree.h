// The bucketed k-d tree of the scan fitters: the n nearest points of a fixed set
// to a query, by squared distance over the first dims coordinates of rows of
// three floats. Leaves hold up to 13 points; larger ranges split at the mean of
// the coordinate of largest extent (at the middle of the widest exact extent when
// rounding puts the whole range on one side of the mean; a range of coincident
// points is a leaf). Build and search keep their own stacks.
#pragma once

#include <vector>

namespace kdtree {

// Rows of three floats whatever dims is; point i's coordinate c at 3i + c.
struct KDTreeArray {
  float* values = nullptr;
  int count = 0;
  int dims = 2;
};

struct interval {
  float lower, upper;
};

struct KDTreeResult {
  float sqdist;
  int index;
};

// The caller's array of results: a search sets count and the entries, which are
// in no order unless the tree sorts its output.
struct KDTreeResultVector {
  KDTreeResult* items = nullptr;
  int count = 0;
  int capacity = 0;

  void push_element_and_heapify(const KDTreeResult& e);
  // Overwrites the entry of largest sqdist (the first of equal ones); the largest
  // sqdist held afterwards.
  float replace_maxpri_elt_return_new_maxpri(const KDTreeResult& e);
  float max_value() const;
};

typedef float floatvector[3];

class KDTree;

struct SearchRecord {
  const float* query;
  int dims;
  bool keep_copy;
  unsigned wanted;
  float ball;
  int centre_index;
  int window;
  KDTreeResultVector* result;
  const KDTreeArray* search_points;
  const int* perm;
  bool query_nan;  // a coordinate of the query is not a number: every distance is NaN
};

struct KDTreeNode {
  int split_dim = 0;
  float split_value = 0;
  float left_edge = 0, right_edge = 0;
  int first = 0, last = -1;
  interval bounds[3] = {{0, 0}, {0, 0}, {0, 0}};
  KDTreeNode* left = nullptr;
  KDTreeNode* right = nullptr;
  bool coincident = false;  // a leaf whose points all have the same coordinates

  // The node's subtree, without recursion.
  void search(SearchRecord& sr) const;
  void process_terminal_node(SearchRecord& sr) const;
};

class KDTree {
 public:
  const KDTreeArray& source;
  int point_count;
  int dims;
  bool sort_output = false;
  bool keep_copy;
  KDTreeNode* root = nullptr;
  const KDTreeArray* search_points;
  int* perm = nullptr;
  KDTreeArray reordered;

  // dims <= 0 keeps the array's own; the array must outlive the tree.
  KDTree(const KDTreeArray& points, bool keep_copy, int dims);
  ~KDTree();
  KDTree(const KDTree&) = delete;
  KDTree& operator=(const KDTree&) = delete;

  // nn is kept within 1 and the result's capacity by the callers; nothing is
  // found for nn < 1 or an empty tree.
  void n_nearest(const floatvector& query, int nn, KDTreeResultVector& result) const;
  // The nearest to source point `point`, skipping the indices within `window`
  // of it (a centre of 0 skips nothing).
  void n_nearest_around_point(int point, int window, int nn, KDTreeResultVector& result) const;
  // Every point in index order as far as the result holds, sorted.
  void n_nearest_brute_force(const floatvector& query, int nn, KDTreeResultVector& result) const;

  void build_tree();
  // The minimum and maximum over the values that are numbers.
  void spread_in_coordinate(int c, int first, int last, interval& out) const;
  int select_on_coordinate_value(int c, float value, int first, int last);
  void select_on_coordinate(int c, int k, int first, int last);
  // Deepest level of the tree (0 for a root leaf).
  int depth() const { return max_depth; }

 private:
  std::vector<KDTreeNode> nodes;  // every node; children point into it
  int max_depth = 0;
  float coord(int position, int c) const { return source.values[3 * perm[position] + c]; }
  // The widest coordinate over positions first..last by their exact extent and a
  // value inside it (*split) that leaves points on both sides; -1 when no
  // coordinate has an extent.
  int ExactSplit(int first, int last, float* split) const;
  void search(SearchRecord& sr) const;
  static void sort_results(KDTreeResultVector& r);
};

}  // namespace kdtree
