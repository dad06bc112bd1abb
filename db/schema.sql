-- The purchasing database, schema version 1.
--
-- One script for SQLite and PostgreSQL: plain VARCHAR, NUMERIC and INTEGER columns,
-- named constraints, no engine-specific syntax. Column prefixes: CD code, NM name,
-- DS description, ID indicator or type, NR number, VR value.
--
-- A database records the versions applied to it in SCHEMAVERSION; each later change is
-- one script db/upgrade/NNN-name.sql that upgrades a version NNN-1 database in place and
-- records version NNN (see db/README.md).

CREATE TABLE SCHEMAVERSION (
  NRVERSAO     INTEGER      NOT NULL,
  DSVERSAO     VARCHAR(80)  NOT NULL,
  CONSTRAINT PK_SCHEMAVERSION PRIMARY KEY (NRVERSAO)
);

-- Branches of the company. CDFILCENTCMP names the branch that buys for this one (its
-- central purchasing branch); null means that the branch buys for itself. It has no
-- foreign key on purpose: the central branch may be one that is not registered here, and
-- the central branch look-up then finds no row.
CREATE TABLE FILIAL (
  CDFILIAL     VARCHAR(4)   NOT NULL,
  NMFILIAL     VARCHAR(30)  NOT NULL,
  CDFILCENTCMP VARCHAR(4),
  CONSTRAINT PK_FILIAL PRIMARY KEY (CDFILIAL)
);

-- Delivery regions that a supplier may serve.
CREATE TABLE REGIAO (
  CDREGIAO     VARCHAR(3)   NOT NULL,
  NMREGIAO     VARCHAR(40)  NOT NULL,
  CONSTRAINT PK_REGIAO PRIMARY KEY (CDREGIAO)
);

-- Users of the system; buyers are the ones named in a request for quotations.
CREATE TABLE OPERADOR (
  CDOPERADOR   VARCHAR(12)  NOT NULL,
  NMOPERADOR   VARCHAR(40)  NOT NULL,
  CONSTRAINT PK_OPERADOR PRIMARY KEY (CDOPERADOR)
);

-- Payment forms (bank slip, deposit, ...).
CREATE TABLE FORMPGTO (
  CDFORMPGTO   VARCHAR(2)   NOT NULL,
  NMFORMPGTO   VARCHAR(30)  NOT NULL,
  CONSTRAINT PK_FORMPGTO PRIMARY KEY (CDFORMPGTO)
);

-- Suppliers. NRINSJURFORN is the company registration number (CNPJ, or CPF for a
-- person), digits only; it is not unique. Freight type IDTPFRETFORN: C paid by the
-- supplier, F paid by the buyer. Discount IDTPDESCFORN / VRPEDESCFORN (percentage).
-- Payment kind IDTPFORPGTFO: F fixed day of the month (NRDIAPGFIXFO, NRPARCPGTOFO
-- instalments, IDUTDIAPGTFO U working day / I any day), V terms in PRAZOPGTFORN,
-- A cash; CDFORMPGTO is the supplier's payment form.
CREATE TABLE FORNECEDOR (
  CDFORNECED   VARCHAR(21)  NOT NULL,
  NMRAZSOCFORN VARCHAR(50)  NOT NULL,
  NMFANTFORN   VARCHAR(40),
  NRINSJURFORN VARCHAR(20)  NOT NULL,
  IDTPFRETFORN VARCHAR(1),
  IDTPDESCFORN VARCHAR(1),
  VRPEDESCFORN NUMERIC(5,2),
  IDTPFORPGTFO VARCHAR(1),
  CDFORMPGTO   VARCHAR(2),
  NRDIAPGFIXFO INTEGER,
  NRPARCPGTOFO INTEGER,
  IDUTDIAPGTFO VARCHAR(1),
  CONSTRAINT PK_FORNECEDOR PRIMARY KEY (CDFORNECED),
  CONSTRAINT FK_FORNECEDOR_FORMPGTO FOREIGN KEY (CDFORMPGTO) REFERENCES FORMPGTO (CDFORMPGTO)
);

CREATE INDEX IX_FORNECEDOR_NRINSJURFORN ON FORNECEDOR (NRINSJURFORN);

-- Payment terms of a supplier of payment kind V: days after delivery and the
-- percentage of the amount due then.
CREATE TABLE PRAZOPGTFORN (
  CDFORNECED   VARCHAR(21)  NOT NULL,
  NRDIASPGTOFO INTEGER      NOT NULL,
  VRPERCPGTOFO NUMERIC(5,2) NOT NULL,
  CONSTRAINT PK_PRAZOPGTFORN PRIMARY KEY (CDFORNECED, NRDIASPGTOFO),
  CONSTRAINT FK_PRAZOPGTFORN_FORNECEDOR FOREIGN KEY (CDFORNECED) REFERENCES FORNECEDOR (CDFORNECED)
);

-- Products, by their code in the product tree.
CREATE TABLE PRODUTO (
  CDARVPROD    VARCHAR(20)  NOT NULL,
  NMPRODUTO    VARCHAR(50)  NOT NULL,
  CONSTRAINT PK_PRODUTO PRIMARY KEY (CDARVPROD)
);

-- Brands of products.
CREATE TABLE MARCA (
  CDMARCA      VARCHAR(5)   NOT NULL,
  NMMARCA      VARCHAR(12)  NOT NULL,
  CONSTRAINT PK_MARCA PRIMARY KEY (CDMARCA)
);

INSERT INTO SCHEMAVERSION (NRVERSAO, DSVERSAO) VALUES (1, 'Cadastros de compras');
