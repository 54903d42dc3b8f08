// Pixels on a surface: two wl_shm buffers per surface in memfd mappings, the
// one the compositor released reused. Each buffer remembers what changed in
// the window since it last held the window's pixels, so filling it copies
// only that, and the compositor is told only the new damage. Frame callbacks
// pace the commits: damage that arrives while the last frame is not shown
// yet waits and goes with the next one.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include "display/wayland/context.h"

namespace layer::wayland {
namespace {

constexpr int kBytesPerPixel = 4;
constexpr size_t kLongestDamageList = 16;
// The X byte of XRGB8888 means nothing by the protocol, yet weston 10 (with
// its pixman renderer) draws a surface whose X bytes are 0 as plain white:
// the copy sets them, as every other client's buffers have them.
constexpr uint32_t kOpaque = 0xFF000000u;

void destroyBuffer(Buffer& b) {
  if (b.buffer) wl_buffer_destroy(b.buffer);
  if (b.pixels) munmap(b.pixels, b.bytes);
  Context* context = b.context;
  SurfaceId owner = b.owner;
  b = Buffer{};
  b.context = context;
  b.owner = owner;
}

void onRelease(void* data, wl_buffer*) {
  auto* b = static_cast<Buffer*>(data);
  b->busy = false;
  if (b->owner == 0) return;
  if (Entry* entry = b->context->find(b->owner)) presentEntry(*b->context, *entry);
}
const wl_buffer_listener kBufferListener{onRelease};

bool makeBuffer(Context& c, Buffer& b, int width, int height) {
  const size_t stride = static_cast<size_t>(width) * kBytesPerPixel;
  const size_t bytes = stride * static_cast<size_t>(height);
  const int fd = memfd_create("dlg-surface", MFD_CLOEXEC);
  if (fd < 0) return false;
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    close(fd);
    return false;
  }
  void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(c.shm, fd, static_cast<int32_t>(bytes));
  // XRGB8888 in memory order is exactly the layer's 0x00RRGGBB words.
  b.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_buffer_add_listener(b.buffer, &kBufferListener, &b);
  b.pixels = static_cast<uint32_t*>(pixels);
  b.bytes = bytes;
  b.width = width;
  b.height = height;
  b.busy = false;
  b.stale = {Rect{0, 0, width, height}};
  return true;
}

void onFrameDone(void* data, wl_callback* callback, uint32_t) {
  auto* b = static_cast<Buffer*>(data);  // the entry's first buffer names the entry
  wl_callback_destroy(callback);
  Entry* entry = b->context->find(b->owner);
  if (entry == nullptr) return;
  entry->frameCallback = nullptr;
  presentEntry(*b->context, *entry);
}
const wl_callback_listener kFrameListener{onFrameDone};

// A buffer is whole logical pixels (scale.h), so it may be a few columns
// and rows larger than the window: those repeat the window's last column
// and row, so its edge looks the same, where black would show as a seam.
void copyArea(Buffer& b, const Surface& source, Rect area) {
  area = area.intersected(source.bounds()).intersected(Rect{0, 0, b.width, b.height});
  if (area.isEmpty()) return;
  const int right = area.right == source.width() ? b.width : area.right;
  for (int y = area.top; y < area.bottom; ++y) {
    const uint32_t* from = source.row(y) + area.left;
    uint32_t* to = b.pixels + static_cast<size_t>(y) * b.width + area.left;
    for (int x = 0; x < area.width(); ++x) to[x] = from[x] | kOpaque;
    for (int x = area.width(); x < right - area.left; ++x) to[x] = to[area.width() - 1];
  }
  if (area.bottom != source.height()) return;
  const uint32_t* last = b.pixels + static_cast<size_t>(area.bottom - 1) * b.width + area.left;
  for (int y = area.bottom; y < b.height; ++y) {
    std::copy(last, last + (right - area.left), b.pixels + static_cast<size_t>(y) * b.width + area.left);
  }
}

}  // namespace

Buffer* BufferPair::free(Context& context, SurfaceId owner, int width, int height) {
  for (Buffer& b : buffers) {
    b.context = &context;
    b.owner = owner;
  }
  for (Buffer& b : buffers) {
    if (b.buffer && !b.busy && b.width == width && b.height == height) return &b;
  }
  for (Buffer& b : buffers) {
    if (b.busy) continue;
    destroyBuffer(b);
    return makeBuffer(context, b, width, height) ? &b : nullptr;
  }
  return nullptr;
}

void addToDamage(std::vector<Rect>& list, Rect area) {
  if (area.isEmpty()) return;
  if (list.size() < kLongestDamageList) {
    list.push_back(area);
    return;
  }
  Rect box = area;
  for (const Rect& r : list) box = box.united(r);
  list = {box};
}

void BufferPair::addDamage(const std::vector<Rect>& areas) {
  for (Buffer& b : buffers) {
    for (const Rect& area : areas) addToDamage(b.stale, area);
  }
}

void dropBuffers(BufferPair& pair) {
  for (Buffer& b : pair.buffers) destroyBuffer(b);
}

void presentEntry(Context& c, Entry& entry) {
  if (entry.surface == nullptr || !entry.configured || entry.source == nullptr) return;
  if (entry.pendingDamage.empty() || entry.frameCallback != nullptr) return;
  const Surface& source = *entry.source;
  if (source.isEmpty()) return;
  const Scaling& scaling = c.scaling;
  Buffer* b =
      entry.buffers.free(c, entry.id, scaling.bufferPixels(source.width()), scaling.bufferPixels(source.height()));
  if (b == nullptr) return;  // both are shown or on their way: the next release brings us back
  entry.buffers.addDamage(entry.pendingDamage);
  for (const Rect& area : b->stale) copyArea(*b, source, area);
  b->stale.clear();
  const std::vector<Rect> damage = std::move(entry.pendingDamage);
  entry.pendingDamage.clear();
  wl_surface_attach(entry.surface, b->buffer, 0, 0);
  if (wl_surface_get_version(entry.surface) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
    for (Rect area : damage) {
      // The padding copies the edge (copyArea), so it changes with it.
      if (area.right >= source.width()) area.right = b->width;
      if (area.bottom >= source.height()) area.bottom = b->height;
      wl_surface_damage_buffer(entry.surface, area.left, area.top, area.width(), area.height());
    }
  } else {
    wl_surface_damage(entry.surface, 0, 0, INT32_MAX, INT32_MAX);
  }
  if (entry.viewport) {
    wp_viewport_set_destination(entry.viewport, scaling.logicalPixels(b->width), scaling.logicalPixels(b->height));
  }
  entry.frameCallback = wl_surface_frame(entry.surface);
  wl_callback_add_listener(entry.frameCallback, &kFrameListener, &entry.buffers.buffers[0]);
  b->busy = true;
  wl_surface_commit(entry.surface);
}

}  // namespace layer::wayland
