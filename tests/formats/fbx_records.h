// Hand-made binary FBX records for the reader tests: property bytes, node
// records with their end offsets, and whole files in either record width.
#pragma once

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

namespace fbxrec {

using Bytes = std::vector<unsigned char>;

inline void Put(Bytes& b, unsigned long long v, int n) {
  for (int i = 0; i < n; ++i) b.push_back((unsigned char)(v >> (8 * i)));
}

struct Props {
  Bytes bytes;
  unsigned count = 0;

  Props& S(const std::string& s) {
    bytes.push_back('S');
    Put(bytes, s.size(), 4);
    bytes.insert(bytes.end(), s.begin(), s.end());
    ++count;
    return *this;
  }
  Props& L(long long v) { return Scalar('L', (unsigned long long)v, 8); }
  Props& I(int v) { return Scalar('I', (unsigned)v, 4); }
  Props& C(int v) { return Scalar('C', (unsigned)v, 1); }
  Props& D(double v) {
    unsigned long long u;
    memcpy(&u, &v, 8);
    return Scalar('D', u, 8);
  }
  Props& F(float v) {
    unsigned u;
    memcpy(&u, &v, 4);
    return Scalar('F', u, 4);
  }
  Props& R(const Bytes& data) {
    bytes.push_back('R');
    Put(bytes, data.size(), 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
    ++count;
    return *this;
  }
  // A plain array of values of `size` bytes each, given as 64-bit patterns.
  Props& Array(char code, int size, const std::vector<unsigned long long>& v) {
    bytes.push_back((unsigned char)code);
    Put(bytes, v.size(), 4);
    Put(bytes, 0, 4);
    Put(bytes, v.size() * size, 4);
    for (unsigned long long x : v) Put(bytes, x, size);
    ++count;
    return *this;
  }
  Props& Ints(const std::vector<int>& v) {
    std::vector<unsigned long long> u;
    for (int x : v) u.push_back((unsigned)x);
    return Array('i', 4, u);
  }
  Props& Doubles(const std::vector<double>& v) {
    std::vector<unsigned long long> u;
    for (double x : v) {
      unsigned long long k;
      memcpy(&k, &x, 8);
      u.push_back(k);
    }
    return Array('d', 8, u);
  }
  // An array header with its data bytes as given (packed or not).
  Props& RawArray(char code, unsigned length, unsigned encoding, const Bytes& data) {
    bytes.push_back((unsigned char)code);
    Put(bytes, length, 4);
    Put(bytes, encoding, 4);
    Put(bytes, data.size(), 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
    ++count;
    return *this;
  }
  Props& Scalar(char code, unsigned long long v, int n) {
    bytes.push_back((unsigned char)code);
    Put(bytes, v, n);
    ++count;
    return *this;
  }
};

struct Node {
  std::string name;
  Props props;
  std::vector<Node> children;
  bool nullRecord = false;  // a nested list even without children

  Node(const std::string& n, const Props& p = Props(), const std::vector<Node>& c = {})
      : name(n), props(p), children(c) {}
};

// Appends the record at absolute offset b.size() + base.
inline void Write(Bytes& b, const Node& n, bool wide, size_t base = 0) {
  const int w = wide ? 8 : 4;
  const size_t start = b.size();
  b.resize(start + 3 * w + 1);
  b.insert(b.end(), n.name.begin(), n.name.end());
  b.insert(b.end(), n.props.bytes.begin(), n.props.bytes.end());
  for (const Node& c : n.children) Write(b, c, wide, base);
  if (!n.children.empty() || n.nullRecord) b.resize(b.size() + 3 * w + 1, 0);
  Bytes h;
  Put(h, b.size() + base, w);
  Put(h, n.props.count, w);
  Put(h, n.props.bytes.size(), w);
  h.push_back((unsigned char)n.name.size());
  memcpy(&b[start], h.data(), h.size());
}

// A whole file: header, the top-level records, the null record and a footer.
inline Bytes File(const std::vector<Node>& top, bool wide, unsigned version = 7400) {
  const char magic[] = "Kaydara FBX Binary  ";
  Bytes b(magic, magic + 20);
  b.insert(b.end(), {0, 0x1A, 0});
  Put(b, version, 4);
  for (const Node& n : top) Write(b, n, wide);
  b.resize(b.size() + (wide ? 25 : 13), 0);
  b.resize(b.size() + 160, 0);
  return b;
}

}  // namespace fbxrec
