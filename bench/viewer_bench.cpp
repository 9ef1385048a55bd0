// The viewer core's per-frame steps on their own, on the arrays of a real
// 63 x 63 viewer in emulated memory: the view from the start (all faces of a
// tube ring at one depth, many equal keys) and a turned one (keys spread).
#include "bench/bench_globals.h"
#include "viewer/faces.h"
#include "viewer/mesh.h"
#include "viewer/shadow.h"
#include "viewer/view.h"
#include "viewer/viewer.h"

namespace torus::bench {
namespace {

// A 63 x 63 viewer in the start view, or turned by one mouse move.
void with_viewer(bool turned, const std::function<void(ViewerState&)>& body) {
  run_with_globals([&] {
    RtFrame frame;
    ViewerState s;
    create_viewer_arrays(s);
    reset_texture_view(s);
    s.sectors = 63;
    s.sections = 63;
    build_torus(s);
    apply_mouse(s, 0, turned ? MouseMotion{170, 230} : MouseMotion{});  // also sets axis_z
    transform_mesh(s);
    body(s);
  });
}

void BM_Viewer_TransformMesh(benchmark::State& state) {
  with_viewer(state.range(0) != 0, [&](ViewerState& s) {
    for (auto _ : state) transform_mesh(s);
  });
}
BENCHMARK(BM_Viewer_TransformMesh)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// build_face_list: the keys, then the sort.
void BM_Viewer_BuildFaceList(benchmark::State& state) {
  with_viewer(state.range(0) != 0, [&](ViewerState& s) {
    for (auto _ : state) build_face_list(s);
  });
}
BENCHMARK(BM_Viewer_BuildFaceList)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// sort_faces alone on the listed keys of the frame, ids 0, 1, 2, ...
void BM_Viewer_SortFaces(benchmark::State& state) {
  with_viewer(state.range(0) != 0, [&](ViewerState& s) {
    build_face_list(s);
    std::vector<int64_t> listed;
    for (int32_t i = 0; i < s.sectors; ++i)
      for (int32_t j = 0; j < s.sections; ++j) {
        int64_t key = 0;
        for (size_t k = 0; k < 4; ++k) key += s.screen_point.get(i + kCornerDi[k], j + kCornerDj[k]).z;
        listed.push_back(key);
      }
    const auto n = static_cast<int32_t>(listed.size());
    for (auto _ : state) {
      for (int32_t f = 0; f < n; ++f) {
        s.depth_key.set(f, listed[static_cast<size_t>(f)]);
        s.face_id.set(f, f);
      }
      sort_faces(s.depth_key, s.face_id, n);
    }
  });
}
BENCHMARK(BM_Viewer_SortFaces)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Viewer_DrawShadow(benchmark::State& state) {
  with_viewer(state.range(0) != 0, [&](ViewerState& s) {
    for (auto _ : state) draw_shadow(s, globals().canvas());
  });
}
BENCHMARK(BM_Viewer_DrawShadow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Viewer_DrawTorus(benchmark::State& state) {
  with_viewer(state.range(0) != 0, [&](ViewerState& s) {
    for (auto _ : state) draw_torus(s, globals().canvas());
  });
}
BENCHMARK(BM_Viewer_DrawTorus)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace torus::bench
