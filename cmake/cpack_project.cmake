# Read by cpack before it packages. CPackDeb puts CPACK_PACKAGE_DESCRIPTION_SUMMARY
# in front of every component's description unless it is CPack's default; each
# package here has a synopsis of its own as its description's first line.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CPACK_DEFAULT_PACKAGE_DESCRIPTION_SUMMARY}")
