-- Schema version 5: requests for quotations as records. A request names the branch and
-- buyer asking, the region, the validity asked and the reply deadline; its lines (product,
-- brand, quantity, unit) and the suppliers asked; every e-mail sent to a supplier for it.
-- Written by the application server's request service alone (docs/appserver.md).

-- A request. DSCHAVE is the key the client made for it: a second call with the same key
-- (a retry) answers the request stored, and DSHASHPEDIDO (the SHA-256 of what was asked)
-- tells a retry from another request sent under a key already used. Dates are texts
-- yyyy-mm-dd; DTCRIACAO is the time it was stored (UTC). On PostgreSQL NRPEDIDO is drawn
-- from the sequence SQ_PEDIDOCOTACAO (db/postgres/functions.sql); on SQLite it is the row id.
CREATE TABLE PEDIDOCOTACAO (
  NRPEDIDO      INTEGER      NOT NULL,
  DSCHAVE       VARCHAR(64)  NOT NULL,
  DSHASHPEDIDO  VARCHAR(64)  NOT NULL,
  CDFILIAL      VARCHAR(4)   NOT NULL,
  CDOPERADOR    VARCHAR(12)  NOT NULL,
  CDREGIAO      VARCHAR(3)   NOT NULL,
  DTINIVALCOT   VARCHAR(10)  NOT NULL,
  DTFINVALCOT   VARCHAR(10)  NOT NULL,
  DTLIMRESP     VARCHAR(10)  NOT NULL,
  DTCRIACAO     VARCHAR(20)  NOT NULL,
  CONSTRAINT PK_PEDIDOCOTACAO PRIMARY KEY (NRPEDIDO),
  CONSTRAINT UQ_PEDIDOCOTACAO UNIQUE (DSCHAVE),
  CONSTRAINT FK_PEDIDOCOTACAO_FILIAL FOREIGN KEY (CDFILIAL) REFERENCES FILIAL (CDFILIAL),
  CONSTRAINT FK_PEDIDOCOTACAO_OPERADOR FOREIGN KEY (CDOPERADOR) REFERENCES OPERADOR (CDOPERADOR),
  CONSTRAINT FK_PEDIDOCOTACAO_REGIAO FOREIGN KEY (CDREGIAO) REFERENCES REGIAO (CDREGIAO)
);

-- The lines of a request, in the order asked: a product under one of its brands, the
-- quantity wanted and its unit (UN, CX, KG, ...).
CREATE TABLE ITPEDIDOCOTACAO (
  NRPEDIDO      INTEGER       NOT NULL,
  NRITEM        INTEGER       NOT NULL,
  CDARVPROD     VARCHAR(20)   NOT NULL,
  CDMARCA       VARCHAR(5)    NOT NULL,
  QTITEM        NUMERIC(15,3) NOT NULL,
  DSUNIDADE     VARCHAR(6)    NOT NULL,
  CONSTRAINT PK_ITPEDIDOCOTACAO PRIMARY KEY (NRPEDIDO, NRITEM),
  CONSTRAINT UQ_ITPEDIDOCOTACAO UNIQUE (NRPEDIDO, CDARVPROD, CDMARCA),
  CONSTRAINT FK_ITPEDIDOCOTACAO_PEDIDO FOREIGN KEY (NRPEDIDO) REFERENCES PEDIDOCOTACAO (NRPEDIDO),
  CONSTRAINT FK_ITPEDIDOCOTACAO_PRODMARCA FOREIGN KEY (CDARVPROD, CDMARCA) REFERENCES PRODMARCA (CDARVPROD, CDMARCA)
);

-- The suppliers asked; each serves the request's region.
CREATE TABLE FORNPEDIDOCOTACAO (
  NRPEDIDO      INTEGER       NOT NULL,
  CDFORNECED    VARCHAR(21)   NOT NULL,
  CONSTRAINT PK_FORNPEDIDOCOTACAO PRIMARY KEY (NRPEDIDO, CDFORNECED),
  CONSTRAINT FK_FORNPEDIDOCOTACAO_PEDIDO FOREIGN KEY (NRPEDIDO) REFERENCES PEDIDOCOTACAO (NRPEDIDO),
  CONSTRAINT FK_FORNPEDIDOCOTACAO_FORNECEDOR FOREIGN KEY (CDFORNECED) REFERENCES FORNECEDOR (CDFORNECED)
);

-- Every e-mail of a request to a supplier asked, numbered per supplier: when (UTC), to
-- which address, whether the mail server took it (IDENVIADO S) or not (N), and what the
-- mail server answered or why no answer came. DSCHAVE is the client's key of the record,
-- so that a retried call records the send once.
CREATE TABLE ENVIOPEDIDOCOTACAO (
  NRPEDIDO      INTEGER       NOT NULL,
  CDFORNECED    VARCHAR(21)   NOT NULL,
  NRENVIO       INTEGER       NOT NULL,
  DSCHAVE       VARCHAR(64)   NOT NULL,
  DTENVIO       VARCHAR(20)   NOT NULL,
  DSDESTINO     VARCHAR(254)  NOT NULL,
  IDENVIADO     VARCHAR(1)    NOT NULL,
  DSRESPOSTA    VARCHAR(500)  NOT NULL,
  CONSTRAINT PK_ENVIOPEDIDOCOTACAO PRIMARY KEY (NRPEDIDO, CDFORNECED, NRENVIO),
  CONSTRAINT UQ_ENVIOPEDIDOCOTACAO UNIQUE (DSCHAVE),
  CONSTRAINT FK_ENVIOPEDIDOCOTACAO_FORN FOREIGN KEY (NRPEDIDO, CDFORNECED)
    REFERENCES FORNPEDIDOCOTACAO (NRPEDIDO, CDFORNECED)
);

-- The address a supplier's requests are e-mailed to.
ALTER TABLE FORNECEDOR ADD COLUMN DSEMAILFORN VARCHAR(254);

INSERT INTO SCHEMAVERSION (NRVERSAO, DSVERSAO) VALUES (5, 'Pedidos de cotacao');
