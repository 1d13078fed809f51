// The preparation routines land in this folder.
namespace kodra {}
