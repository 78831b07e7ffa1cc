// What a long load shows while it reads its records: the start-up loading
// screen's bar or the menus' progress page, both drawn by the gui
// (gui/LoadingScreen.h, gui/MenuProgressPage.h). The texture lists tell it
// how many records they mean to load and each one loaded; a load nobody
// watches is given none.
#pragma once

class LoadProgress
{
  public:
    // The load is about to read up to records records.
    virtual void Start(int /*records*/) {}
    // loaded of records are in.
    virtual void Advance(int loaded, int records) = 0;

  protected:
    ~LoadProgress() = default;
};
