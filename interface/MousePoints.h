#pragma once
// The points in space that the move orders take from the mouse: where the ray
// through the cursor meets a horizontal plane, held within a distance of the
// point under the camera, and where it meets the upright plane through a point
// that faces the camera. Rays and vectors of no length never reach a point.

#include "core/Vector3.h"

class Camera;

// The ray through the viewport point (-1..1, y up) meets the plane y = height; the point is kept
// within maxDistance of the plane's point under the camera, and a plane behind the ray gives the
// point at maxDistance the other way. (0, height, 0) without a camera or a ray.
Vector3 MousePlanePoint(const Camera* camera, float x, float y, float height, float maxDistance);
// The ray through the viewport point meets the upright plane through the point that faces the
// camera's horizontal forward; a meeting behind the camera or beyond maxDistance gives the point
// at maxDistance along the ray. The camera's position without a camera.
Vector3 MouseHeightPoint(const Camera* camera, float x, float y, const Vector3& point, float maxDistance);
