dirname ///
