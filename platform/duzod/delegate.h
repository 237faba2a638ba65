// The application delegate: one outlet for each dialog controller of the main
// interface file, in the order of the file's outlet table, each with a getter
// of the outlet's name and a setter; and the main menu bar.
#pragma once

namespace kit {
struct Menu;
}

// The outlets as (outlet, controller class), in order.
// clang-format off
#define APP_DELEGATE_OUTLETS(X) \
  X(newqel, AppNewQEL) X(loadqel, AppLoadQEL) X(loadtex, AppLoadTEX) X(loadraw, AppLoadRAW) \
  X(saveqel, AppSaveQEL) X(progress, AppProgress) X(progresscalculate, AppProgressCalculate) X(infos, AppInfos) \
  X(bar, AppToolbar) X(overwrite, AppOverwrite) X(color, AppColor) X(attrwo, AppAttrWO) \
  X(attradd, AppAttrADD) X(export0, AppExport) X(export1, AppExport1) X(export2, AppExport2) \
  X(import, AppImport) X(texmod, AppTEXModifier) X(str, AppStr) X(poke, AppStr2) \
  X(light, AppLight) X(debug, AppDebug) X(quickset, AppQuickSet) X(props, AppProps) \
  X(meta, AppMeta) X(clouds, AppClouds) X(generated, AppGenerated) X(displace, AppDisplace) \
  X(settings, AppSettings) X(scalingxyz, AppScalingXYZ) X(grid, AppGrid) X(green, AppGreen) \
  X(shaped, AppShaped) X(spray, AppSpray) X(dumpbump3d, AppDumpBump3D) X(tessround, AppTessRound) \
  X(tessbump, AppTessBump) X(fractal, AppFractal) X(scalingmapping, AppScalingMapping) X(equation, AppEquation) \
  X(scriptedit, AppScriptEdit) X(comment, AppComment) X(pmeshes, AppPMeshes) X(llen, AppLen) \
  X(scale, AppScale) X(high, AppHigh) X(llist, AppList) X(video, AppVideo) \
  X(appload, AppLoad) X(appsave, AppSave) X(overwritesave, AppOverwriteSave) X(about, AppAbout) \
  X(populated, AppPopulated) X(flatten, AppFlatten) X(reflect, AppReflect) X(genapk, AppGenerateAPK) \
  X(loadimg, AppLoadImg) X(imp, AppMeshImp) X(impbank, AppMeshImpBank) X(impbankS, AppMeshImpBankS) \
  X(factor, AppFactor) X(invert, AppAnim) X(importbank, AppImportBank) X(inside, AppInsideQEL) \
  X(movie, AppMovie) X(progressload, AppProgressLoad) X(warp, AppWarp) X(fur, AppFur) \
  X(gen, AppGen) X(up, AppUpdate) X(dyn, AppDynLight) X(sc, AppSculpt) \
  X(dim, AppDim) X(coorot, AppCooRot) X(falloff, AppFallOff) X(land, AppLand) \
  X(walk, AppWalk) X(cut, AppCut) X(objs, AppImportObjs) X(procs, AppProcedural)
// clang-format on

#define APP_DECLARE_CLASS(outlet, cls) class cls;
APP_DELEGATE_OUTLETS(APP_DECLARE_CLASS)
#undef APP_DECLARE_CLASS

enum { APP_DELEGATE_OUTLET_COUNT = 80 };

class AppMacDelegate {
 public:
#define APP_OUTLET(outlet, cls)             \
  cls* outlet() const { return outlet##_; } \
  void set_##outlet(cls* controller) { outlet##_ = controller; }
  APP_DELEGATE_OUTLETS(APP_OUTLET)
#undef APP_OUTLET

  // The main menu bar (null until the menu builder makes one).
  kit::Menu* theMenu = nullptr;

  // Outlet i's name (in order) and its controller; null out of range.
  static const char* OutletName(int index);
  void* Outlet(int index) const;
  // Connects an outlet by name; false when the delegate has none of that name.
  bool SetOutlet(const char* name, void* controller);

  void awakeFromNib();
  bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }

  // The information and progress windows (the argument is not used, the
  // percent of the set calls is).
  void initInfosWindow();
  void initProgressWindow();
  void closeProgressWindow();
  void setProgressWindow(int percent);
  void initProgressLoadWindow();
  void closeProgressLoadWindow();
  void setProgressLoadWindow(int percent);

  // The update notice of the launch.
  void showUpdate();
  bool updateShown() const;
  void closeUpdate();

 private:
#define APP_MEMBER(outlet, cls) cls* outlet##_ = nullptr;
  APP_DELEGATE_OUTLETS(APP_MEMBER)
#undef APP_MEMBER
};

// Registers the delegate's class with the interface-file loader.
void RegisterAppMacDelegate();
