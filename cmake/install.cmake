# Installation and packaging of the library, its headers and the tool.
