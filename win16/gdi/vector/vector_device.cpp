// The vector printer's files, units and capabilities.
#include "win16/gdi/vector/vector_device.h"

#include "win16_gdi_layer.h"

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win16::gdi::vector {

namespace {

// Writes GDI drawing to PDF files, to one SVG file per page, or to recorded pages in memory, using
// cairo. CairoDevice receives document, page and shape calls, and cairo passes the encoded bytes
// to OutputFile, which puts a finished file under its target name only after a successful commit.
// Drawing needs an open canvas and a started page. An error found in cairo or while drawing text
// sets a flag that lasts until the next StartDoc, so later shapes are refused and the file is
// dropped.
bool IsDescriptorName(const std::string& name) {
  return name.rfind("/proc/self/fd/", 0) == 0 || name.rfind("/dev/fd/", 0) == 0;
}

}  // namespace

bool OutputFile::Open(const std::string& target) {
  Discard();
  target_ = target;
  failed_ = false;
  errorNumber_ = 0;
  inPlace_ = IsDescriptorName(target);
  if (inPlace_) {
    int fd = open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    file_ = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (!file_ && fd >= 0) close(fd);
    return file_ != nullptr;
  }
  temporary_ = target + ".XXXXXX";
  int fd = mkstemp(temporary_.data());
  if (fd < 0) {
    temporary_.clear();
    return false;
  }
  // mkstemp makes the file private; the document gets the permissions any new file gets.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  file_ = fdopen(fd, "wb");
  if (!file_) {
    close(fd);
    std::remove(temporary_.c_str());
    temporary_.clear();
    return false;
  }
  return true;
}

bool OutputFile::Write(const void* data, size_t length) {
  if (failed_) return false;
  if (!file_ || std::fwrite(data, 1, length, file_) != length) {
    if (!errorNumber_) errorNumber_ = file_ ? errno : EBADF;
    failed_ = true;
    return false;
  }
  return true;
}

bool OutputFile::Commit() {
  if (!file_) return false;
  bool ok = !failed_ && std::fflush(file_) == 0;
  if (!ok && !errorNumber_) errorNumber_ = errno;
  if (inPlace_) {
    if (!ok) {
      Discard();
      return false;
    }
    ok = std::fclose(file_) == 0;
    if (!ok && !errorNumber_) errorNumber_ = errno;
    file_ = nullptr;
    return ok;
  }
  ok = std::fclose(file_) == 0 && ok;
  if (!ok && !errorNumber_) errorNumber_ = errno;
  file_ = nullptr;
  if (ok && std::rename(temporary_.c_str(), target_.c_str()) == 0) {
    temporary_.clear();
    return true;
  }
  std::remove(temporary_.c_str());
  temporary_.clear();
  return false;
}

// Can be called in any state. After a successful Commit there is no open file and no temporary
// name, so it does nothing.
void OutputFile::Discard() {
  if (file_ && inPlace_) {
    // Nothing of a failed document stays in the opener's file: emptied after the last flush.
    int fd = fcntl(fileno(file_), F_DUPFD_CLOEXEC, 0);
    // fclose writes out what is still buffered and closes its descriptor, hence the duplicate:
    // truncating before this call would let the buffered bytes land in the file again.
    std::fclose(file_);
    if (fd >= 0 && ftruncate(fd, 0) != 0) failed_ = true;
    if (fd >= 0) close(fd);
  } else if (file_) {
    std::fclose(file_);
  }
  file_ = nullptr;
  if (!temporary_.empty()) std::remove(temporary_.c_str());
  temporary_.clear();
}

DeviceUnits UnitsOf(const VectorPrinterSettings& paper) {
  DeviceUnits u;
  if (paper.pixelsPer25Mm <= 0) return u;
  u.perMm = paper.pixelsPer25Mm / 25.0;
  u.fontDpi = u.rasterDpi = paper.logPixels > 0 ? paper.logPixels : 96;
  u.dot = 1;
  u.pixels = true;
  return u;
}

DeviceCaps VectorCaps(const VectorPrinterSettings& paper) {
  auto printable = [](int16_t size, int16_t paperMm, int16_t corner) {
    return size > 0 ? size : static_cast<int16_t>(std::max(1, paperMm - corner));
  };
  int16_t widthMm = printable(paper.printableWidthMm, paper.widthMm, paper.leftMm);
  int16_t heightMm = printable(paper.printableHeightMm, paper.heightMm, paper.topMm);
  DeviceCaps caps;
  if (paper.pixelsPer25Mm > 0) {
    // Whole pixels covering the area: HORZRES * 25 / HORZSIZE is then the resolution itself for
    // an area of 25 mm or more.
    const DeviceUnits u = UnitsOf(paper);
    auto pixels = [&](int16_t mm) { return static_cast<int16_t>((int32_t(mm) * paper.pixelsPer25Mm + 24) / 25); };
    caps.technology = DT_RASPRINTER;
    caps.horzSize = widthMm;
    caps.vertSize = heightMm;
    caps.horzRes = pixels(widthMm);
    caps.vertRes = pixels(heightMm);
    caps.logPixelsX = caps.logPixelsY = u.fontDpi;
    return caps;
  }
  caps.technology = DT_RASPRINTER;
  caps.horzSize = widthMm;
  caps.vertSize = heightMm;
  caps.horzRes = static_cast<int16_t>(int32_t(widthMm) * kUnitsPerInch * 10 / 254);
  caps.vertRes = static_cast<int16_t>(int32_t(heightMm) * kUnitsPerInch * 10 / 254);
  caps.logPixelsX = caps.logPixelsY = kUnitsPerInch;
  caps.aspectX = caps.aspectY = kUnitsPerInch;
  caps.aspectXY = static_cast<int16_t>(int32_t(kUnitsPerInch) * 1414 / 1000);
  return caps;
}

}  // namespace win16::gdi::vector

// The entry the layer looks up when it opens this module for a PDF or SVG printer DC.
extern "C" __attribute__((visibility("default"))) win16::gdi::DcVector* Win16MakeVectorDevice(
    bool pdf, const win16::VectorPrinterSettings& paper, win16::gdi::DeviceCaps* caps) {
  using namespace win16::gdi::vector;
  *caps = VectorCaps(paper);
  // A display's picture is SVG only; a PDF is always a page.
  if (pdf && paper.pixelsPer25Mm > 0) return nullptr;
  return (pdf ? MakePdfDevice(paper) : MakeSvgDevice(paper)).release();
}
