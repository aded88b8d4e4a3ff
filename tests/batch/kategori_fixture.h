#pragma once
// The category job over fakes: virtual clock, scripted keys, the screen
// model, a tone recorder, and the table engine on a temp folder that is the
// current directory for the test, with every file call recorded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shop/dbf_bulk_writer.h"
#include "platform/keys/keyboard.h"
#include "platform/os/clock.h"
#include "platform/runtime/context.h"
#include "platform/runtime/error.h"
#include "platform/screen/screen.h"
#include "platform/table/workspace.h"
#include "platform/tone/tone.h"
#include "raw_dbf.h"
#include "support/counting_file_system.h"
#include "support/toolkit_fixture.h"

namespace pos::testing {

// Records every error and quits, which a test sees as the RtError thrown on.
struct QuittingErrors : ErrorHandler {
  std::vector<RtError> seen;
  ErrorChoice decide(const RtError& e) override {
    seen.push_back(e);
    return ErrorChoice::Quit;
  }
};

// Field widths and file names of a test shop.
struct ShopLayout {
  uint16_t namaWidth = 30, groupWidth = 4, urtWidth = 13, vendWidth = 4;
  uint16_t barcodeWidth = 13, kodeWidth = 6;
  std::string mastpos = "MASTPOS.dbf", group = "GROUP.dbf", petakod = "PETAKOD.dbf";
  std::string mastpos1 = "MASTPOS1", groupIndex = "GROUP";
};

struct TestItem {
  std::string nama, group, urt, vend = "    ";
  bool deleted = false;
};
struct TestGroup {
  std::string kode, nama;
};
struct TestAssignment {
  std::string barcode, kode;
};

class KategoriFixture : public ToolkitFixture {
 protected:
  // Errors quit here: a test sees the RtError that would end the job.
  KategoriFixture() { errors.takeDefault = false; }

  // Items get codes I0001, I0002, ... in reverse record order, so that
  // MASTPOS1 order is not record order.
  void writeShop(const std::vector<TestItem>& items, const std::vector<TestGroup>& groups,
                 const std::vector<TestAssignment>& assignments, const ShopLayout& l = {}) {
    FileSystem& real = realFileSystem();
    {
      DbfBulkWriter w(real, l.mastpos,
                      {{"M_KODE", 'C', 8, 0},
                       {"M_NAMA", 'C', l.namaWidth, 0},
                       {"M_GROUP", 'C', l.groupWidth, 0},
                       {"M_URT", 'C', l.urtWidth, 0},
                       {"M_VEND", 'C', l.vendWidth, 0},
                       {"M_HJUAL", 'N', 12, 2},
                       {"M_STOK", 'N', 8, 0}});
      for (size_t i = 0; i < items.size(); ++i) {
        char code[32];
        std::snprintf(code, sizeof code, "I%04zu", items.size() - i);
        w.begin();
        w.text(0, code);
        w.text(1, items[i].nama);
        w.text(2, items[i].group);
        w.text(3, items[i].urt);
        w.text(4, items[i].vend);
        w.number(5, 1000);
        w.number(6, 5);
        if (items[i].deleted) w.markDeleted();
      }
      w.finish();
    }
    {
      DbfBulkWriter w(real, l.group, {{"G_KODE", 'C', 4, 0}, {"G_NAMA", 'C', 25, 0}});
      for (const auto& g : groups) {
        w.begin();
        w.text(0, g.kode);
        w.text(1, g.nama);
      }
      w.finish();
    }
    {
      DbfBulkWriter w(real, l.petakod,
                      {{"BARCODE", 'C', l.barcodeWidth, 0}, {"KODE", 'C', l.kodeWidth, 0}});
      for (const auto& a : assignments) {
        w.begin();
        w.text(0, a.barcode);
        w.text(1, a.kode);
      }
      w.finish();
    }
    indexShop(l);
  }

  // MASTPOS1 on M_KODE and GROUP on G_KODE, built by the engine.
  void indexShop(const ShopLayout& l = {}) {
    ws.select(9);
    ws.use("MASTPOS", OpenMode::Exclusive);
    ws.createIndex(l.mastpos1, "M_KODE");
    ws.use("GROUP", OpenMode::Exclusive);
    ws.createIndex(l.groupIndex, "G_KODE");
    ws.close();
    ws.select(1);
  }

  RawTable table(const std::string& name) {
    auto path = realFileSystem().resolve(name + ".dbf");
    if (!path) throw std::runtime_error("no table " + name);
    return readRawTable(*path);
  }

  std::string screenRow(int r) const { return screen.rowText(r); }
  // Text at (row, col) of the screen, `n` characters.
  std::string screenAt(int r, int c, size_t n) const {
    return screen.rowText(r).substr(size_t(c), n);
  }
};

}  // namespace pos::testing
