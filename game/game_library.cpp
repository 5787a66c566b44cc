// Anchors the game library so that it links even before it has a component of its own.
namespace harbor_run {
int GameLibraryAnchor() { return 0; }
}  // namespace harbor_run
