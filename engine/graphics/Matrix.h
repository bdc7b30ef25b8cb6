#pragma once
// 4x4 float matrices for the 2D transform stack. Row vectors: a point p maps to p * M, so
// A * B applies A first, then B.
#include <cmath>

namespace LLF {

struct Matrix4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix4 Identity() { return {}; }
    static Matrix4 Translation(float x, float y) {
        Matrix4 r;
        r.m[3][0] = x;
        r.m[3][1] = y;
        return r;
    }
    static Matrix4 Scaling(float sx, float sy) {
        Matrix4 r;
        r.m[0][0] = sx;
        r.m[1][1] = sy;
        return r;
    }
    // Positive degrees turn clockwise on screen (y axis pointing down).
    static Matrix4 Rotation(float degrees) {
        Matrix4 r;
        const double a = double(degrees) * 3.14159265358979323846 / 180.0;
        const float c = float(std::cos(a)), s = float(std::sin(a));
        r.m[0][0] = c;
        r.m[0][1] = s;
        r.m[1][0] = -s;
        r.m[1][1] = c;
        return r;
    }

    Matrix4 operator*(const Matrix4& b) const {
        Matrix4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                r.m[i][j] =
                    m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j] + m[i][3] * b.m[3][j];
        return r;
    }

    void Apply(float x, float y, float& ox, float& oy) const {
        ox = x * m[0][0] + y * m[1][0] + m[3][0];
        oy = x * m[0][1] + y * m[1][1] + m[3][1];
    }
    bool IsIdentity() const {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (m[i][j] != (i == j ? 1.0f : 0.0f))
                    return false;
        return true;
    }
    float ScaleX() const { return std::sqrt(m[0][0] * m[0][0] + m[0][1] * m[0][1]); }
    float ScaleY() const { return std::sqrt(m[1][0] * m[1][0] + m[1][1] * m[1][1]); }
};

// The placement of a drawn frame or text: a frame pixel p goes to
// ((p - pivot) * scale, rotated, + pivot - offset + position).
inline Matrix4 PlacementMatrix(float px, float py, float sx, float sy, float rotation, float ox, float oy,
                               float x, float y) {
    return Matrix4::Translation(-px, -py) * Matrix4::Scaling(sx, sy) * Matrix4::Rotation(rotation) *
           Matrix4::Translation(px - ox + x, py - oy + y);
}

} // namespace LLF
