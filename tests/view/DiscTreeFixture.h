#pragma once
// The image view of real display controls with the series tree over the sample disc: the tree's choice
// goes to the loader as in the viewer, the disc's files are read from its program folder.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "tests/support/MorvaneTestHost.h"
#include "tests/view/ViewFixture.h"
#include "viewer/browser/BrowserFrame.h"
#include "viewer/browser/BrowserKeys.h"
#include "viewer/browser/CListTree.h"
#include "viewer/browser/cDCMDir.h"
#include "tests/support/BuildPath.h"

namespace viewtest {

class TreeLoads : public IBrowserFrame {
public:
    int IsViewerLayoutActive() override { return 1; }
    void DisableMouseMove() override {}
    int GetViewportCount() override { return gImageView->GetViewportCount(); }
    int GetPinnedCount() override { return gImageView->GetPinnedCount(); }
    int IsSyncRunning() override { return gImageView->IsSyncRunning(); }
    void LoadItemIntoViewports(HTREEITEM item) override { gListTree->LoadItemIntoViewports(item); }
    HTREEITEM GetViewportItem(int viewport) override { return gImageView->GetViewportItem(viewport); }
};

class DiscTreeFixture : public ViewFixture {
protected:
    std::string ModulePath() const override { return morvanetest::MorvaneTestHost::ModulePath(); }

    void SetUp() override {
        ViewFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_before = std::filesystem::current_path();
        std::filesystem::current_path(std::filesystem::path(GALDRIC_DISC_DIR) / "PELLIX");
        gDicomDirPatients = m_dir.LoadDicomDir(GALDRIC_DISC_DIR);
        ASSERT_NE(gDicomDirPatients, nullptr);
        gBrowserFrame = &m_frame;
        m_tree = new CListTree;
        ASSERT_TRUE(m_tree->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 100, 100), m_window, 901,
                                   nullptr));
    }
    void TearDown() override {
        if (m_tree) {
            m_tree->UnloadSeries();
            m_tree->DestroyWindow();
        }
        gBrowserFrame = nullptr;
        gDicomDirPatients = nullptr;
        if (!m_before.empty())
            std::filesystem::current_path(m_before);
        ViewFixture::TearDown();
    }

    // The disc's first series of that modality (and of that many images, unless 0), chosen in the tree as
    // the lists choose it.
    const DirSeriesRecord* Load(std::string_view modality, int images = 0) {
        return LoadWhere(std::string(modality), [&](const DirSeriesRecord& e) {
            return e.modality == modality && (images == 0 || browser::CountImages(e) == images);
        });
    }
    // The series whose first image's file ID starts with the folder ("DICOM\P3\ST1\SE3\"), chosen the
    // same way.
    const DirSeriesRecord* LoadFolder(std::string_view folder) {
        return LoadWhere(std::string(folder), [&](const DirSeriesRecord& e) {
            return e.firstImage && browser::CText(e.firstImage->referencedFileId).starts_with(folder);
        });
    }

    CListTree* m_tree = nullptr;

private:
    const DirSeriesRecord* LoadWhere(const std::string& what,
                                     const std::function<bool(const DirSeriesRecord&)>& chosen) {
        for (const DirPatientRecord* p = gDicomDirPatients; p; p = p->next)
            for (const DirStudyRecord* s = p->firstStudy; s; s = s->next)
                for (const DirSeriesRecord* e = s->firstSeries; e; e = e->next)
                    if (chosen(*e)) {
                        m_tree->SetKeys(p->name, p->patientId, s->studyInstanceUid, e->seriesNumber,
                                        e->seriesInstanceUid);
                        m_tree->LoadByKeys(2, 1);
                        uitest::PumpPending();
                        return e;
                    }
        ADD_FAILURE() << "no series " << what << " on the disc";
        return nullptr;
    }

    cDCMDir m_dir;
    TreeLoads m_frame;
    std::filesystem::path m_before;
};

} // namespace viewtest
