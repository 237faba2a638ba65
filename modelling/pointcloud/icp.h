// The iterative-closest-point fitters: the base Icp owns the model points, their
// k-d tree, the active template points and the loop; each subclass gives one
// linearised step, the inlier choice and the residual. A template point p is placed
// at R·p + t (R a D x D Matrix, t D x 1, D 2 or 3), both read and updated in place.
#pragma once

#include "modelling/pointcloud/kdtree.h"
#include "modelling/pointcloud/matrix.h"

class Icp {
 public:
  int* active = nullptr;  // template indices of the current step
  int activeCount = 0;
  int maxIterations = 200;
  kdtree::KDTree* tree = nullptr;  // absent for fewer than 5 model points or D not 2 or 3
  kdtree::KDTreeArray model;       // the fitter's own rows of 3 floats
  int dimension;
  float minDelta = 0.0001f;
  float inlierRatio = 1.0f;
  // Set when a step met a failed matrix or would have left R or t not finite (the
  // step changed nothing and the loop ended), or when the residual is not finite.
  bool failed = false;

  // M: M_num points of dim floats each.
  Icp(const float* M, int M_num, int dim);
  virtual ~Icp();
  Icp(const Icp&) = delete;
  Icp& operator=(const Icp&) = delete;

  // indist > 0 selects inliers within a distance shrinking by 0.9 to 0.05; otherwise
  // every template point is active. The residual, or 0 when the fitter cannot run
  // (no tree, T_num < 5, R or t of the wrong shape), R and t then untouched.
  float fit(const float* T, int T_num, Matrix& R, Matrix& t, float indist);
  // The loop of fit on an active list the caller allocated (room for T_num); the
  // last step's size.
  float fitIterate(const float* T, int T_num, Matrix& R, Matrix& t, float indist);

  virtual float fitStep(const float* T, int T_num, Matrix& R, Matrix& t) = 0;
  virtual void getInliers(const float* T, int T_num, Matrix& R, Matrix& t, float indist) = 0;
  virtual float getResidual(const float* T, int T_num, Matrix& R, Matrix& t) = 0;

  // The nearest model point of q (D floats): its index and squared distance; -1
  // when no distance is a float.
  int nearest(const float* q, float* sqdist) const;

 protected:
  // Accepts R' and t' into R and t (R = R'·R unless keepR, t = R'·t + t') when
  // every matrix is sound and the result finite; else marks the fit failed.
  bool compose(Matrix& R, Matrix& t, const Matrix& dR, const Matrix& dt, bool keepR);
  bool loop(const float* T, int T_num, Matrix& R, Matrix& t, float indist, float* delta);
  // The template points (stride floats apart) whose nearest model point lies within
  // the squared distance indist, or (normals given) within indist of its plane.
  void inliersWithin(const float* T, int T_num, int stride, const Matrix& R, const Matrix& t, float indist,
                     const float* normals);
  // Over the active points: the mean squared nearest distance, or (normals given)
  // the mean distance to the nearest point's plane; 0 with none.
  float meanOverActive(const float* T, int stride, const Matrix& R, const Matrix& t, const float* normals);
};

// Rigid motion by the closed form over the SVD of the cross-covariance.
class IcpPointToPoint : public Icp {
 public:
  IcpPointToPoint(const float* M, int M_num, int dim) : Icp(M, M_num, dim) {}
  float fitStep(const float* T, int T_num, Matrix& R, Matrix& t) override;
  void getInliers(const float* T, int T_num, Matrix& R, Matrix& t, float indist) override;
  float getResidual(const float* T, int T_num, Matrix& R, Matrix& t) override;
};

// Rigid motion minimising the distances to the model's tangent planes.
class IcpPointToPlane : public Icp {
 public:
  float* modelNormals = nullptr;  // D floats per model point (malloc), freed here

  IcpPointToPlane(const float* M, int M_num, int dim) : Icp(M, M_num, dim) {}
  ~IcpPointToPlane() override;
  float fitStep(const float* T, int T_num, Matrix& R, Matrix& t) override;
  void getInliers(const float* T, int T_num, Matrix& R, Matrix& t, float indist) override;
  float getResidual(const float* T, int T_num, Matrix& R, Matrix& t) override;
  // A new block (malloc) of each model point's normal from its k nearest model
  // points (itself included); null without a tree. flatness is not used.
  float* computeNormals(int k, float flatness);
  void computeNormal(const kdtree::KDTreeResultVector& neighbours, float* out, float flatness);
};

// The point-to-plane step in 3 dimensions only (in 2 it does nothing).
class IcpPointTranslatePlane : public IcpPointToPlane {
 public:
  IcpPointTranslatePlane(const float* M, int M_num, int dim) : IcpPointToPlane(M, M_num, dim) {}
  float fitStep(const float* T, int T_num, Matrix& R, Matrix& t) override;
  void getInliers(const float* T, int T_num, Matrix& R, Matrix& t, float indist) override;
  float getResidual(const float* T, int T_num, Matrix& R, Matrix& t) override;
};

// Translation only, point to point, optionally held near a direction.
class IcpPointTranslate : public Icp {
 public:
  bool hasGlobalDir = false;
  float globalDir[3] = {0, 0, 0};

  IcpPointTranslate(const float* M, int M_num, int dim) : Icp(M, M_num, dim) {}
  void setupGlobalDir(float x, float y, float z);
  float fitStep(const float* T, int T_num, Matrix& R, Matrix& t) override;
  void getInliers(const float* T, int T_num, Matrix& R, Matrix& t, float indist) override;
  float getResidual(const float* T, int T_num, Matrix& R, Matrix& t) override;
};

// Colour-assisted rigid fit in 3 dimensions: per active point a point-to-plane row
// and a photometric row from the colour gradient of the template point. T holds 9
// floats a point: position, normal, three colour channels.
class IcpPointTransformationRGB : public Icp {
 public:
  float* modelColours = nullptr;  // 3 per model point (malloc), freed here
  float* modelNormals = nullptr;  // 3 per model point (malloc), freed here
  bool lockRotation = false;      // steps never change R
  float* gradients = nullptr;     // 3 per template point, made by the first step

  IcpPointTransformationRGB(const float* M, int M_num, int dim) : Icp(M, M_num, dim) {}
  ~IcpPointTransformationRGB() override;
  float fitStep(const float* T, int T_num, Matrix& R, Matrix& t) override;
  void getInliers(const float* T, int T_num, Matrix& R, Matrix& t, float indist) override;
  float getResidual(const float* T, int T_num, Matrix& R, Matrix& t) override;
  void precalc(float* grads, const float* T, int T_num, Matrix& R, Matrix& t);
  // k < 0: the block only, unfilled.
  float* computeNormals(int k, float flatness);
  void computeNormal(const kdtree::KDTreeResultVector& neighbours, float* out, float flatness);

 private:
  int gradientRoom = 0;
};

// 1/sqrt(x) by the bit estimate and one Newton step; 0 for x below the smallest
// normal float.
float IcpRsqrt(float x);
